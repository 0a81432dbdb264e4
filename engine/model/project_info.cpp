#include "engine/model/project_info.h"

#include <ctime>

TProjectInfo ProjectInfo;

namespace {
constexpr double UnixEpochDays = 25569.0;  // 1970-01-01 counted from 1899-12-30
}

int16_t LocalBiasMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int16_t>(local.tm_gmtoff / 60);
}

TDateTimeZ NowZ() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  TDateTimeZ z;
  long offset = 0;
  if (localtime_r(&now, &local)) offset = local.tm_gmtoff;
  // Local wall-clock time as days since 1899-12-30.
  z.DateTime = (static_cast<double>(now) + static_cast<double>(offset)) / 86400.0 + UnixEpochDays;
  z.TimeZone = static_cast<int16_t>(offset / 60);
  z.Exists = true;
  return z;
}
