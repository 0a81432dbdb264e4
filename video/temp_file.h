#pragma once
// Files written beside their target under a temporary name and put in its place only when whole, so
// a failed or cancelled write never touches a file that existed before.
#include <string>

// A new empty file beside Target (or beside the file it links to), named after it, once the stale
// ones that killed runs left are removed; empty when none can be made there, with errno telling why.
std::string MakeTempBeside(const std::string& Target);

// Puts the finished file in place of Target: flushed to disk first, then renamed over it, so Target is
// either the old file or the whole new one. A replaced file keeps its permission bits; a symbolic
// link stays and the file it names is replaced.
bool ReplaceTarget(const std::string& Temp, const std::string& Target);
