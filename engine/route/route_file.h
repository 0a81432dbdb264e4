#pragma once
// The camera route file (".rte"): one line per way point, ended by CR LF, eleven TAB-separated
// fields: number from 1, eye X Y Z, target X Y Z, heading, pitch, delay in ms, script. Numbers are
// written with one decimal and '.', read with '.' or ','. Pure text in and out: no file system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/route/route.h"

// Larger files are refused before anything is read into the route.
inline constexpr size_t MaxRouteFileSize = 16u << 20;
// A route file with more way points is refused (each point costs up to a hundred steps).
inline constexpr size_t MaxRoutePoints = 10000;

// Numbers beyond this size are refused by the reader and the writer: one decimal no longer fits in
// them, and near the largest double the written text would round past what can be read back.
inline constexpr double MaxRouteNumber = 1e15;

// The file's bytes as UTF-8 text: a UTF-8 or UTF-16 byte-order mark is honoured; without one the
// bytes are taken as UTF-8 when they are valid UTF-8, else as Windows-1252 (files written on Windows).
std::string DecodeRouteText(std::string_view Bytes);

// Parses a whole route file. On success Points holds its way points in file order (ID 0) and the
// result is true; otherwise Error names the line and what is wrong, and Points is left untouched.
bool ParseRouteFile(std::string_view Bytes, std::vector<uRoute::TPnt>& Points, std::string& Error);

// The text of a route file for the points. False, with Error naming the point, when a value is not
// a finite number or beyond MaxRouteNumber (it could not be read back). A script's TAB and line breaks are written as blanks.
bool FormatRouteFile(const std::vector<const uRoute::TPnt*>& Points, std::string& Text, std::string& Error);

// A delay in milliseconds from text: a whole number of 0 .. 4294967295; anything else gives 0
// (a negative number included).
uint32_t ParseRouteDelay(std::string_view Text);
