#pragma once
// A scene with displays and a running video manager, torn down in the order of the program's shutdown.
#include <memory>

#include "base/support.h"
#include "tests/engine/display_fixture.h"
#include "video/video_manager.h"

class VideoDisplayFixture : public DisplayFixture {
 protected:
  std::unique_ptr<cVideo> manager;

  void SetUp() override {
    DisplayFixture::SetUp();
    UpdateRate.store(100);
    manager = std::make_unique<cVideo>();
    manager->Init();
    Video = manager.get();
  }
  void TearDown() override {
    // The scene goes first, as at shutdown: its displays let go of their videos.
    work.reset();
    Video = nullptr;
    manager.reset();
    DisplayFixture::TearDown();
  }
};
