#pragma once
// Writing the plain model as a ".kvp" file: UTF-8 XML in the element order and number forms of the
// format, compressed whole as one zlib stream (level 9), replacing the file atomically. The writer
// reads its own XML back before anything touches the disk, and never writes a number that cannot
// be read back or a character XML cannot carry.
#include <string>

#include "app/project/project_model.h"

// The XML text (before compression).
std::string ProjectToXml(const TProjectModel& m);

// The whole save: XML, read back and compared, compressed, then written to a temporary file in the
// same folder, synced and renamed over `path`. False, with `error` for the user, when nothing was
// written; an existing file is then untouched.
bool WriteProjectModel(const std::string& path, const TProjectModel& m, std::string& error);

// Number forms of the format, always with '.': "0.0##" (a value that is not finite is written as
// 0.0), and the general form of up to 15 significant digits used for a radius (50, 12.5, 1E-5).
std::string ProjectN3(double v);
std::string ProjectGeneralFloat(double v);
