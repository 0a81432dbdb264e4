// The link and light panels: Apply and Delete of the link panel, Apply of the light panel and its
// edit entry.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/number_edit.h"
#include "app/main/panels/object_panels.h"
#include "base/support.h"
#include "base/text_utils.h"
#include "engine/model/work.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

int ComboIndex(const QComboBox* c) { return std::max(0, c->currentIndex()); }

}  // namespace

// ---- Link panel ----

void TObjectPanels::ApplyLinkBtClick() {
  ProjectModified.store(true);
  if (!Work || (Work->Act != ActCreateLink && Work->Act != ActEditLink)) return;
  TGlGuard guard(FView);
  // The scene reports fewer than two selected objects.
  Work->FindAndConnectLink(static_cast<uint8_t>(ComboIndex(LinkColorCombo)),
                           static_cast<uint8_t>(ComboIndex(LinkTypeCombo)));
}

void TObjectPanels::DeleteLinkBtClick() {
  ProjectModified.store(true);
  if (!Work) return;
  TGlGuard guard(FView);
  Work->FindAndDeleteLink();
}

// ---- Light panel ----

// The height as a number within what a lamp may have; beyond it the lamp is made at the nearest
// allowed height, and the field shows it.
std::optional<double> TObjectPanels::ReadLightHeight() {
  const std::optional<double> v = LightHeightEdit->Value();
  if (!v) {
    ReportNoNumber(LightHeightEdit);
    return std::nullopt;
  }
  if (*v >= 0 && *v <= MaxLightHeight) return v;
  const double h = std::clamp(*v, 0.0, MaxLightHeight);
  LightHeightEdit->SetPlainText(QString::fromStdString(RoundToText(h)));
  DisplayMsg("Light height limited to 0.." + RoundToText(MaxLightHeight) + ": " + RoundToText(h), MsgRed);
  return h;
}

void TObjectPanels::ApplyLightBtClick() {
  if (!Work || (Work->Act != ActCreateLight && Work->Act != ActEditLight)) {
    ProjectModified.store(true);
    return;
  }
  // Every field is read first: one that holds no number stops the whole Apply.
  const std::optional<TVertex> loc = ReadPosition(LightPos);
  const std::optional<double> height = ReadLightHeight();
  if (!loc || !height) return;
  ProjectModified.store(true);
  TGlGuard guard(FView);
  const bool edit = Work->Act == ActEditLight;
  const int level = LightLevelTrack->value();
  float intensity = static_cast<float>(level) / static_cast<float>(LightLevelTrack->maximum());
  if (edit) {
    PObj obj = Work->FindObjectById(FEditLightId);
    if (!obj || obj->Kind != KndLight) {
      DisplayMsg("Not applied: no light has the ID " + std::to_string(FEditLightId), MsgRed);
      return;
    }
    if (FLightLoaded.Id == FEditLightId && FLightLoaded.Level == level) intensity = FLightLoaded.Intensity;
  }
  PObj obj = Work->CreateLight(edit, LightActiveCheck->isChecked(), ComboIndex(LightColorCombo), *loc, *height,
                               intensity, FLightFloor, edit ? FEditLightId : 0);
  if (edit && obj) ShowObjectFloor(ActEditLight, *obj);
}

void TObjectPanels::EditLightBtClick() {
  if (!Work) return;
  if (Work->MenuInfo.RefKind == KndLight && Work->MenuInfo.RefData)
    EditLight(static_cast<PObj>(Work->MenuInfo.RefData)->Id);
  Work->MenuInfo.RefData = nullptr;
}

bool TObjectPanels::EditLight(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  PObj o = Work->FindObjectById(Id);
  if (!o || o->Kind != KndLight || !o->Lig) return false;
  SetEditMode(ActEditLight, Id);
  // The mode's entry may have run scene code: the lamp is looked up again.
  o = Work->FindObjectById(Id);
  if (!o || !o->Lig) return false;
  FEditLightId = Id;
  ShowObjectFloor(ActEditLight, *o);
  ShowPosition(LightPos, o->Pos);
  LightHeightEdit->SetValue(o->Lig->Height, QString::fromStdString(RoundToText(o->Lig->Height)));
  LightActiveCheck->setChecked(o->Lig->Active);
  const int i = o->Color.Id;
  LightColorCombo->setCurrentIndex(i >= 0 && i < LightColorCombo->count() ? i : 0);
  // Rounded, not cut: 0.7 as a 32-bit float is just below 0.7 and shows as 70.
  LightLevelTrack->setValue(static_cast<int>(std::lround(o->Lig->Intensity * 100.0)));
  FLightLoaded.Id = Id;
  FLightLoaded.Level = LightLevelTrack->value();
  FLightLoaded.Intensity = o->Lig->Intensity;
  return true;
}
