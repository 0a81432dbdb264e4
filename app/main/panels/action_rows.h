#pragma once
// The rows of the action panel: a way point's script as a table of object, command and moment, and
// the script written back from the table. No Qt: the panel shows the rows, this decides them.
//
// An item the panel understands names a lamp or a display of the scene the way the scene reads it:
// the low 16 bits of its number ("70000" is object 4464). Any other item (an unknown object, a
// device, an identifier that is no number or 0) becomes a kept row: shown, and written back exactly
// as it was, so editing a script never drops what the panel cannot show.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/records.h"

struct TActionRow {
  std::string Caption;      // "Light", "Display"; for a kept row the object's kind or "Unknown"
  uint16_t ObjId = 0;       // the lamp or display; 0 for a kept row
  TKnd Kind = KndNone;      // its kind when the row was made
  std::string IdText;       // the "ID" column
  std::string Name;         // the object's name
  std::string Action;       // the command, upper case
  bool AtDelayEnd = false;  // moment "1": when the stop ends; else on arrival
  bool Kept = false;        // not understood: written back as Verbatim
  std::string Verbatim;     // the item as the script holds it
};

using TFindObject = std::function<const TObj*(uint16_t Id)>;

// "Light", "Display", "Device", "Node"; "Unknown" for anything else.
const char* ObjectCaption(TKnd Kind);

// The rows of a script in its order; empty items give no row.
std::vector<TActionRow> ParseActionRows(const std::string& Script, const TFindObject& FindObject);

// An understood row for an object.
TActionRow ObjectRow(const TObj& Obj, const std::string& Action, bool AtDelayEnd);

// The row as a kept row, for when its object went: it still says what it said.
TActionRow KeptRow(const TActionRow& Row, const TFindObject& FindObject);

// One item without its ";": "+" for the end of the stop, identifier, ":", command; a kept row's
// verbatim text.
std::string ActionItemText(const TActionRow& Row);

// The script of the rows, every item followed by ";".
std::string BuildActionScriptText(const std::vector<TActionRow>& Rows);
