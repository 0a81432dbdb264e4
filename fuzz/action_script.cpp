// Feeds arbitrary bytes as a way point's action script (from a project or route file, or typed in
// the action panel) to the panel's reading into rows and to the scene, which runs its items one by
// one against lamps (more than there are light slots), a display, a device and a node on a headless
// GL context. The panel's rows name the object the scene reads, and the script the panel writes
// back from its rows does to the lamps what the script did.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main/panels/action_rows.h"
#include "engine/model/action_script.h"
#include "engine/model/work.h"
#include "platform/overlay_sink.h"
#include "tests/support/gl_context.h"

namespace {

struct TScene {
  THeadlessGl Gl{64, 64};
  cWork Work;
  std::vector<PObj> Lamps;

  TScene() {
    if (!Gl.Ok()) __builtin_trap();
    Work.Init();
    Work.InitProject();
    // Lamps 1..9 (two more than the slots, so switching on steals) and 4464, which 70000 also names.
    for (uint16_t id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 4464})
      Lamps.push_back(Work.CreateLight(false, false, 6, {100.0 * id, 50.0 * (id % 3), 0}, 250, 0.6f, 0, id));
    const bool made = Work.CreateDisplay(false, {0, 500, 0}, 0, false, false, false, DisKndBlank, "Display", "", "", "",
                                         0, 20) &&
                      Work.CreateDevice(false, {300, 500, 0}, 0, 50, "Device", "", 0, 0, 0, 21) &&
                      Work.CreateNode(false, {600, 500, 0}, 1, 20, "", false, 0, 22);
    for (PObj lamp : Lamps)
      if (!lamp) __builtin_trap();
    if (!made) __builtin_trap();
    TakeRecordedOverlayMessages();
  }

  // The lamps that are on; each of them holds its own slot, so there are no more than the slots.
  std::vector<bool> LampsOn() {
    std::vector<bool> on;
    int lit = 0;
    for (PObj lamp : Lamps) {
      on.push_back(lamp->Lig->Active);
      if (!lamp->Lig->Active) continue;
      ++lit;
      const int slot = lamp->Lig->Index;
      if (slot < 1 || slot > SceneLightSlots || Work.LightList[slot].Owner != lamp) __builtin_trap();
    }
    if (lit > SceneLightSlots) __builtin_trap();
    return on;
  }

  // Runs the items one per frame from all lamps off; the lamps that are on after each item that is
  // more than blanks (one that is only blanks changes nothing).
  std::vector<std::vector<bool>> Run(const std::vector<std::string>& Items) {
    for (PObj lamp : Lamps) Work.TurnLight(lamp, false);
    std::vector<std::vector<bool>> states;
    std::vector<bool> before = LampsOn();
    for (const std::string& item : Items) {
      Work.ScriptAdd(item);
      Work.ScriptExecute();
      std::vector<bool> on = LampsOn();
      if (TrimBlanks(item).empty()) {
        if (on != before) __builtin_trap();
        continue;
      }
      before = on;
      states.push_back(std::move(on));
    }
    if (!Work.ScriptLin.empty()) __builtin_trap();
    return states;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScene* scene = new TScene();  // lives as long as the process
  const std::string script(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = SplitScriptItems(script);
  for (const std::string& item : items)
    if (item.empty() || item.find(';') != std::string::npos) __builtin_trap();

  const TFindObject find = [](uint16_t Id) -> const TObj* { return scene->Work.FindObjectById(Id); };
  // One row for every item that is more than blanks.
  std::vector<std::string> shown;
  for (const std::string& item : items)
    if (!TrimBlanks(item).empty()) shown.push_back(TrimBlanks(item));
  const std::vector<TActionRow> rows = ParseActionRows(script, find);
  if (rows.size() != shown.size()) __builtin_trap();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TActionRow& r = rows[i];
    if (r.Kept) {
      if (r.ObjId != 0 || r.Verbatim != shown[i]) __builtin_trap();
    } else if (r.ObjId == 0 || ScriptObjectId(SplitScriptItem(shown[i]).IdText) != r.ObjId) {
      __builtin_trap();  // the panel shows another object than the scene switches
    }
  }

  // Written back from the rows, the script reads as the same rows (a kept item as the same text, a
  // shown one at the same moment) and does the same to the lamps.
  const std::string rebuilt = BuildActionScriptText(rows);
  const std::vector<TActionRow> again = ParseActionRows(rebuilt, find);
  if (again.size() != rows.size()) __builtin_trap();
  for (size_t i = 0; i < rows.size(); ++i) {
    const TActionRow &a = again[i], &r = rows[i];
    if (a.Kept != r.Kept || a.ObjId != r.ObjId || (r.Kept ? a.Verbatim != r.Verbatim : a.AtDelayEnd != r.AtDelayEnd))
      __builtin_trap();
  }
  if (scene->Run(items) != scene->Run(SplitScriptItems(rebuilt))) __builtin_trap();
  TakeRecordedOverlayMessages();
  return 0;
}
