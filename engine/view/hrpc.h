#pragma once
// Frame-time counter: how long one frame takes to draw, on the high-resolution counter.
#include <cstdint>

struct THrpcState {
  bool HrpcAvailable = false;
  int64_t HrpcFrequency = 0;
  int64_t HrpcStartCount = 0;
  int64_t HrpcStopCount = 0;
  float HrpcElapsedMs = 0.0f;
};

extern THrpcState Hrpc;  // window thread only

void HrpcInit();
void HrpcStart();
void HrpcStop();
// The arithmetic of HrpcStop, for a given frequency and pair of counts.
float HrpcMs(int64_t startCount, int64_t stopCount, int64_t frequency);
