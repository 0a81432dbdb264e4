#include "app/main/panels/action_rows.h"

#include "engine/model/action_script.h"

const char* ObjectCaption(TKnd Kind) {
  switch (Kind) {
    case KndLight: return "Light";
    case KndDisplay: return "Display";
    case KndDevice: return "Device";
    case KndNode: return "Node";
    default: return "Unknown";
  }
}

namespace {

bool Actionable(const TObj* Obj) {
  return Obj && ((Obj->Kind == KndLight && Obj->Lig) || (Obj->Kind == KndDisplay && Obj->Dis));
}

TActionRow MakeKept(const std::string& Item, const TScriptItem& Body, bool AtDelayEnd, const TFindObject& FindObject) {
  TActionRow r;
  const uint16_t id = ScriptObjectId(Body.IdText);
  const TObj* obj = id != 0 && FindObject ? FindObject(id) : nullptr;
  r.Caption = obj ? ObjectCaption(obj->Kind) : "Unknown";
  r.IdText = Body.IdText;
  if (obj) r.Name = obj->Name;
  r.Action = UpperAscii(Body.Command);
  r.AtDelayEnd = AtDelayEnd;
  r.Kept = true;
  r.Verbatim = TrimBlanks(Item);
  return r;
}

}  // namespace

TActionRow ObjectRow(const TObj& Obj, const std::string& Action, bool AtDelayEnd) {
  TActionRow r;
  r.Caption = ObjectCaption(Obj.Kind);
  r.ObjId = Obj.Id;
  r.Kind = Obj.Kind;
  r.IdText = std::to_string(Obj.Id);
  r.Name = Obj.Name;
  r.Action = Action;
  r.AtDelayEnd = AtDelayEnd;
  return r;
}

std::vector<TActionRow> ParseActionRows(const std::string& Script, const TFindObject& FindObject) {
  std::vector<TActionRow> rows;
  for (const std::string& item : SplitScriptItems(Script)) {
    // Blanks after the last ";" are no item: the scene passes over them too.
    if (TrimBlanks(item).empty()) continue;
    const bool atEnd = item[0] == '+';
    const TScriptItem body = SplitScriptItem(atEnd ? item.substr(1) : item);
    // Understood only when the panel and the scene read the same object from it: "++7" reads as 7
    // after the moment's "+", but the scene finds no number in it. Both keep the low 16 bits of the
    // number, so "70000" names object 4464 for both.
    const uint16_t id = ScriptObjectId(body.IdText);
    const uint16_t sceneId = ScriptObjectId(SplitScriptItem(TrimBlanks(item)).IdText);
    const TObj* obj = id != 0 && id == sceneId && FindObject ? FindObject(id) : nullptr;
    if (Actionable(obj)) rows.push_back(ObjectRow(*obj, UpperAscii(body.Command), atEnd));
    else rows.push_back(MakeKept(item, body, atEnd, FindObject));
  }
  return rows;
}

TActionRow KeptRow(const TActionRow& Row, const TFindObject& FindObject) {
  if (Row.Kept) return Row;
  const std::string item = ActionItemText(Row);
  const bool atEnd = item[0] == '+';
  return MakeKept(item, SplitScriptItem(atEnd ? item.substr(1) : item), atEnd, FindObject);
}

std::string ActionItemText(const TActionRow& Row) {
  if (Row.Kept) return Row.Verbatim;
  return (Row.AtDelayEnd ? "+" : "") + Row.IdText + ":" + Row.Action;
}

std::string BuildActionScriptText(const std::vector<TActionRow>& Rows) {
  std::string s;
  for (const TActionRow& r : Rows) s += ActionItemText(r) + ";";
  return s;
}
