#pragma once
// Files written beside their target under a temporary name and put in its place only when whole, so
// a failed or cancelled write never touches a file that existed before.
#include <string>

// A new empty file beside Target, named after it (Target + ".tmp<pid>_<n>"); empty when none can be
// made there, with errno telling why.
std::string MakeTempBeside(const std::string& Target);

// Puts the finished file in place of Target: flushed to disk first, then renamed over it, so Target is
// either the old file or the whole new one. A replaced file keeps its permission bits.
bool ReplaceTarget(const std::string& Temp, const std::string& Target);
