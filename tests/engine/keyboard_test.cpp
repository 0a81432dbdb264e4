/*
 * Feeds cKeyboard key events by hand and records what reaches its down and up handlers. The tests
 * pin down that auto-repeat collapses to one press and one release, that nothing fires before
 * Start or after Stop, that pausing passes keys on unreported except releases of keys already
 * held, and that ReleaseAll ends each held key once. The last test wires a camera to the handlers
 * and checks it comes to rest after the focus is lost.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "platform/keys.h"

namespace {

// One recorded handler call; the defaulted comparison lets a whole sequence be checked at once.
struct TEvent {
  char Kind;  // 'D' down, 'U' up
  uint8_t Key;
  uint32_t VirKey;
  bool operator==(const TEvent&) const = default;
};

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    kb.SetOnKeyDown([this](uint8_t key, uint32_t vk) { events.push_back({'D', key, vk}); });
    kb.SetOnKeyUp([this](uint8_t key, uint32_t vk) { events.push_back({'U', key, vk}); });
    // Handlers are set before Start; without Start no key is reported.
    kb.Start();
  }
  cKeyboard kb;
  std::vector<TEvent> events;
};

}  // namespace

TEST_F(KeyboardTest, HoldingAKeyFiresOneDownAndOneUp) {
  EXPECT_TRUE(kb.KeyDown('A', 'a', false));
  // The view reports auto-repeat as further press and release pairs.
  for (int i = 0; i < 5; ++i) {
    // The repeat flag marks these pairs, so neither the releases nor the presses reach the
    // handlers.
    EXPECT_TRUE(kb.KeyUp('A', 'a', true));
    EXPECT_TRUE(kb.KeyDown('A', 'a', true));
  }
  EXPECT_TRUE(kb.KeyUp('A', 'a', false));
  // Each event stores the character first and the virtual key second, so 'a' precedes 'A'.
  EXPECT_EQ(events, (std::vector<TEvent>{{'D', 'a', 'A'}, {'U', 'a', 'A'}}));
  EXPECT_EQ(kb.HeldCount(), 0u);
}

TEST_F(KeyboardTest, KeysWithoutACharacterCarryTheirCodeAndZero) {
  kb.KeyDown(VK_LEFT, 0, false);
  kb.KeyDown(VK_F1, 0, false);
  kb.KeyUp(VK_LEFT, 0, false);
  EXPECT_EQ(events, (std::vector<TEvent>{{'D', 0, VK_LEFT}, {'D', 0, VK_F1}, {'U', 0, VK_LEFT}}));
}

TEST_F(KeyboardTest, PausedKeysPassThroughWithoutEvents) {
  kb.SetPauseKey(true);
  EXPECT_FALSE(kb.KeyDown('X', 'x', false));
  EXPECT_FALSE(kb.KeyUp('X', 'x', false));
  EXPECT_TRUE(events.empty());
  kb.SetPauseKey(false);
  EXPECT_TRUE(kb.KeyDown('X', 'x', false));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(KeyboardTest, AHandlerThatPausesLetsTheKeystrokeThrough) {
  kb.SetOnKeyDown([this](uint8_t, uint32_t) { kb.SetPauseKey(true); });  // e.g. it opened a dialog
  // A pause set from inside the handler makes this same keystroke pass on.
  EXPECT_FALSE(kb.KeyDown(VK_SPACE, ' ', false));
}

TEST_F(KeyboardTest, WithoutAKeyUpHandlerReleasesAreStillSwallowed) {
  kb.SetOnKeyUp(nullptr);
  kb.KeyDown('C', 'c', false);
  // The release is still consumed even though only the down event was recorded.
  EXPECT_TRUE(kb.KeyUp('C', 'c', false));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(KeyboardTest, NothingBeforeStartOrAfterStop) {
  cKeyboard idle;
  int fired = 0;
  idle.SetOnKeyDown([&](uint8_t, uint32_t) { ++fired; });
  EXPECT_FALSE(idle.KeyDown('A', 'a', false));
  EXPECT_FALSE(idle.Running());
  kb.Stop();
  EXPECT_FALSE(kb.KeyDown('A', 'a', false));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(events.empty());
}

TEST_F(KeyboardTest, ReleaseAllEndsEveryHeldKeyOnce) {
  kb.KeyDown(VK_SHIFT, 0, false);
  kb.KeyDown(VK_UP, 0, false);
  kb.KeyDown('Q', 'Q', false);
  kb.KeyUp('Q', 'Q', false);
  events.clear();
  kb.SetPauseKey(true);  // the view lost the focus
  kb.ReleaseAll();
  // Only the keys still held are released, in the order they went down, even while paused.
  EXPECT_EQ(events, (std::vector<TEvent>{{'U', 0, VK_SHIFT}, {'U', 0, VK_UP}}));
  EXPECT_EQ(kb.HeldCount(), 0u);
  events.clear();
  kb.ReleaseAll();
  EXPECT_TRUE(events.empty());
}

TEST_F(KeyboardTest, AReleaseWhilePausedStillEndsAKeyPressedBefore) {
  kb.KeyDown(VK_UP, 0, false);
  kb.SetPauseKey(true);
  events.clear();
  EXPECT_FALSE(kb.KeyUp(VK_UP, 0, false));  // passes through to the focused control
  EXPECT_EQ(events, (std::vector<TEvent>{{'U', 0, VK_UP}}));
  events.clear();
  EXPECT_FALSE(kb.KeyUp(VK_DOWN, 0, false));  // never reported down: nothing
  EXPECT_TRUE(events.empty());
}

// The camera fed through the keyboard as the shell does: losing the focus while an arrow and Ctrl
// are held brings the camera to rest and clears the modifier.
TEST(KeyboardCamera, LosingTheFocusStopsTheCamera) {
  cCamera cam("");
  cam.Init({{0, 0, 500}, 0, 0, 300}, {{0, 0, 500}, 0, 0, 300});
  uint16_t modifiers = 0;
  cKeyboard kb;
  kb.SetOnKeyDown([&](uint8_t key, uint32_t vk) {
    // The modifier mask is updated before the camera sees the key, so Ctrl arrives with it.
    if (key == 0 && vk == VK_CONTROL) modifiers |= ssCtrl;
    cam.KeyDown(vk, modifiers);
  });
  kb.SetOnKeyUp([&](uint8_t key, uint32_t vk) {
    if (key == 0 && vk == VK_CONTROL) modifiers &= ~ssCtrl;
    cam.KeyUp(vk, modifiers);
  });
  kb.Start();
  kb.KeyDown(VK_UP, 0, false);
  for (int i = 0; i < 10; ++i) cam.Update();
  kb.KeyDown(VK_CONTROL, 0, false);
  ASSERT_GT(cam.VelFw, 0);
  kb.SetPauseKey(true);
  // Releasing both held keys clears the Ctrl bit and the camera's key flags; after 30 more updates
  // both velocities are zero.
  kb.ReleaseAll();
  EXPECT_EQ(modifiers, 0);
  EXPECT_FALSE(cam.Ctrl.KeyUp);
  EXPECT_FALSE(cam.Ctrl.KeyCtrl);
  for (int i = 0; i < 30; ++i) cam.Update();
  EXPECT_EQ(cam.VelFw, 0);
  EXPECT_EQ(cam.VelVt, 0);
}
