// Action scripts: the queue the route fills while it plays (timer thread) and the scene works off,
// one item per drawn frame (window thread): lamps switched, display videos played, paused, stopped.
#include "engine/model/action_script.h"
#include "engine/model/vid_record.h"
#include "engine/model/work.h"
#include "engine/route/route.h"

void cWork::ScriptAdd(const std::string& Action) {
  std::lock_guard<std::mutex> g(ScriptLock);
  ScriptLin.push_back(Action);
}

void cWork::ScriptExecute() {
  std::string line;
  {
    std::lock_guard<std::mutex> g(ScriptLock);
    if (ScriptLin.empty()) return;
    line = std::move(ScriptLin.front());
    ScriptLin.pop_front();
  }
  // The item runs outside the lock: switching a lamp never waits on the route's thread.
  line = UpperAscii(TrimBlanks(line));
  if (line.empty()) return;
  if (Route && Route->ShowPoints()) ShowMsg(line, TGlColor{0.2f, 1.0f, 0.2f, 1.0f});

  // "+12:ON" names object 12: the stop-end mark reads as the identifier's sign.
  const TScriptItem item = SplitScriptItem(line);
  const uint16_t id = ScriptObjectId(item.IdText);
  if (id == 0) return;
  const PObj obj = FindObjectById(id);
  if (!obj) return;
  if (obj->Kind == KndLight && obj->Lig) {
    // Anything but "ON" (" ON" with its blank too) switches the lamp off.
    TurnLight(obj, item.Command == "ON");
    return;
  }
  // A video display: started, resumed, paused or stopped only from a state where that changes it.
  const PVid v = obj->Kind == KndDisplay ? DisplayVideo(*obj) : nullptr;
  if (!v || !Video) return;
  const std::string& c = item.Command;
  if (c == "PLAY" || c == "CONTINUE") {
    if (!v->Play) Video->ControlPlay(true, v->ID);
    else if (v->Pause) Video->ControlPause(false, v->ID);
  } else if (c == "PAUSE") {
    if (v->Play && !v->Pause) Video->ControlPause(true, v->ID);
  } else if (c == "STOP") {
    if (v->Play) Video->ControlPlay(false, v->ID);
  }
}
