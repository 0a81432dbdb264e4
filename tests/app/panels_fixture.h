/*
 * PanelsFixture builds a live TObjectPanels inside a 1400x900 host widget over a fresh cWork and
 * cSelection, and points the globals Work and Selection at them; TearDown undoes this in reverse
 * order. Tests drive the panels by widget object name through Find and its typed shorthands,
 * Click, Open, SetPos and PosText. They read the model back by walking the work's floor and object
 * lists. ProjectModified is cleared and overlay messages are drained at both ends, so each test
 * sees only its own changes and messages.
 */
#pragma once
// The object panels on Qt's offscreen platform over a real scene: a headless GL context is current
// for the whole test (offscreen Qt has none), the scene and the picking layer are the globals the
// panels use, and overlay messages are recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "app/main/panels/category_panel.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/number_edit.h"
#include "app/main/panels/object_panels.h"
#include "base/support.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "platform/overlay_sink.h"
#include "tests/support/gl_context.h"
#include "tests/support/qt_app.h"

class PanelsFixture : public testing::Test {
 protected:
  // As the first member it is constructed before SetUp runs and destroyed after TearDown, so the
  // GL context outlives every widget and scene object the test creates.
  THeadlessGl gl{64, 64};
  std::unique_ptr<cWork> work;
  std::unique_ptr<QWidget> host;
  // A non-owning pointer: nothing in the fixture deletes it.
  TObjectPanels* panels = nullptr;

  void SetUp() override {
    EnsureQtApp();
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    Selection = new cSelection();
    Selection->Init();
    work = std::make_unique<cWork>();
    work->Init();
    work->InitProject();
    // The global is set only after Init and InitProject, so the panels created next find a ready
    // project.
    Work = work.get();
    host = std::make_unique<QWidget>();
    host->resize(1400, 900);
    panels = new TObjectPanels(host.get(), nullptr, host.get());
    host->show();
    // Cleared after the panels are built, so any flag or message the construction produced does
    // not count against the test.
    ProjectModified.store(false);
    TakeRecordedOverlayMessages();
  }

  void TearDown() override {
    // The host goes first, so its widgets are destroyed while Work and Selection still point at
    // live objects.
    host.reset();
    Work = nullptr;
    work.reset();
    delete Selection;
    Selection = nullptr;
    TakeRecordedOverlayMessages();
  }

  template <typename T>
  T* Find(const char* name) const {
    T* w = host->findChild<T*>(name);
    // A missing widget records a non-fatal failure with its name and returns nullptr; the
    // shorthands below pass that nullptr on unchecked.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  TCategoryPanel* PanelNamed(const char* name) const { return Find<TCategoryPanel>(name); }
  TNumberEdit* Num(const char* name) const { return Find<TNumberEdit>(name); }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QToolButton* Tool(const char* name) const { return Find<QToolButton>(name); }
  void Click(const char* name) const {
    // QAbstractButton covers both push and tool buttons, so one helper clicks either kind.
    if (auto* b = host->findChild<QAbstractButton*>(name)) b->click();
    else ADD_FAILURE() << "no button " << name;
  }
  // Opens a panel as the user does, by its caption bar.
  void Open(const char* panel) const { PanelNamed(panel)->Header()->click(); }

  // Field names are the prefix plus XEdit, YEdit or ZEdit; for example "Dis" gives DisXEdit,
  // DisYEdit and DisZEdit.
  void SetPos(const char* prefix, const char* x, const char* y, const char* z) const {
    Edit((std::string(prefix) + "XEdit").c_str())->setText(x);
    Edit((std::string(prefix) + "YEdit").c_str())->setText(y);
    Edit((std::string(prefix) + "ZEdit").c_str())->setText(z);
  }
  std::vector<std::string> PosText(const char* prefix) const {
    return {Edit((std::string(prefix) + "XEdit").c_str())->text().toStdString(),
            Edit((std::string(prefix) + "YEdit").c_str())->text().toStdString(),
            Edit((std::string(prefix) + "ZEdit").c_str())->text().toStdString()};
  }

  // Returns whichever floor is last in FloorList after the create, or nullptr if the list is
  // empty.
  PFloor AddFloor(const TVertex& c, int w, int h, const std::string& name = "") {
    EXPECT_TRUE(FloorResultOk(work->CreateFloor(false, c, w, h, 0, 0, name, "", 0)));
    PFloor last = nullptr;
    for (work->FloorList->First(); !work->FloorList->Eof(); work->FloorList->Next())
      last = static_cast<PFloor>(work->FloorList->Current());
    return last;
  }
  // The walk moves ObjList's own cursor with First, Eof and Next, so it must not run inside
  // another walk of the same list.
  std::vector<PObj> Objects(TKnd kind) const {
    std::vector<PObj> r;
    for (work->ObjList->First(); !work->ObjList->Eof(); work->ObjList->Next()) {
      auto* o = static_cast<PObj>(work->ObjList->Current());
      if (o->Kind == kind) r.push_back(o);
    }
    return r;
  }
  // No shape for rec records a failure and reads as not hidden.
  bool Hidden(const void* rec) const {
    PSolid s = Selection->FindObjByRefData(rec);
    EXPECT_NE(s, nullptr);
    return s && s->Hidden;
  }

  // Exact float equality: only a colour built from these same constants matches.
  static bool IsRed(const TSinkColor& c) { return c.R == 1.0f && c.G == 0.2f && c.B == 0.2f; }
  static bool IsGreen(const TSinkColor& c) { return c.R == 0.2f && c.G == 1.0f && c.B == 0.2f; }
  static bool IsYellow(const TSinkColor& c) { return c.R == 1.0f && c.G == 1.0f && c.B == 0.2f; }
};
