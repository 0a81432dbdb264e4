#pragma once
// Reading a ".kvp" project file into the plain model: read the file, inflate it (with a cap), parse
// the XML, convert and check every value. Nothing here touches the scene, so a file that fails at
// any step leaves the open project as it was; the caller rebuilds the scene only from a model that
// was read whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/project/project_model.h"

// Results of reading, as the Open command maps them to its messages.
enum : int {
  PrjLoaded = 1,       // the project was read
  PrjNoContent = 0,    // the root element has no child element: "Error, cannot load project"
  PrjBadXml = -1,      // the inflated data are not readable XML: "Error, cannot read XML data"
  PrjUnknownXml = -2,  // the root element is not Kvoprj: "Error, unknown XML file"
  PrjBadData = -3,     // the data cannot be inflated: "Error, cannot decompress data"
  PrjBadValue = -4,    // a value cannot be converted: the error text says which
  PrjCannotOpen = -5,  // the file cannot be read: the error text says why
};

// The message the Open command shows for a result (empty for PrjLoaded).
std::string ProjectResultMessage(int code, const std::string& error);

// How messages name an object: its kind, name and identifier ("Device "D11" (identifier 11)").
std::string ProjectObjectLabel(const TPrjObject& o);

struct TProjectReadResult {
  int Code = PrjNoContent;
  std::string Error;                  // PrjBadValue, PrjCannotOpen: what went wrong, for the user
  std::vector<std::string> Warnings;  // corrections made to a file that was read (at most MaxWarnings)
  size_t WarningCount = 0;            // all of them, also those not kept
};
inline constexpr size_t MaxWarnings = 200;

// Largest file read and largest inflated document: ten times a project of 12,000 objects with
// 240,000 ports and 10,000 wires.
inline constexpr size_t ProjectFileLimit = size_t{256} << 20;
inline constexpr size_t ProjectXmlLimit = size_t{256} << 20;

// The whole chain from the file's path. `model` is replaced only when the result is PrjLoaded.
TProjectReadResult ReadProjectFile(const std::string& path, TProjectModel& model);
// From the file's bytes (one zlib stream).
TProjectReadResult ReadProjectBytes(const std::vector<uint8_t>& bytes, TProjectModel& model);
// From the inflated XML text.
TProjectReadResult ReadProjectXml(const char* xml, size_t size, TProjectModel& model);
