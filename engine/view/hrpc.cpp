/*
 * Times a frame on the performance counter: HrpcStart records the start count, and HrpcStop
 * records the stop count and converts the difference to milliseconds. Without a counter, both do
 * nothing and the last time stays.
 */
#include "engine/view/hrpc.h"

#include "platform/clock.h"

THrpcState Hrpc;

void HrpcInit() {
  Hrpc.HrpcFrequency = PerfFrequency();
  Hrpc.HrpcAvailable = Hrpc.HrpcFrequency > 0;
  // The first stop without a start measures from initialisation, not from the counter's epoch.
  Hrpc.HrpcStartCount = Hrpc.HrpcAvailable ? PerfCounter() : 0;
}

void HrpcStart() {
  if (Hrpc.HrpcAvailable) Hrpc.HrpcStartCount = PerfCounter();
}

float HrpcMs(int64_t startCount, int64_t stopCount, int64_t frequency) {
  if (frequency <= 0) return 0.0f;
  // Example: 50000 counts at a frequency of 1000000 give 50 ms.
  return static_cast<float>(static_cast<double>((stopCount - startCount) * 1000) / static_cast<double>(frequency));
}

void HrpcStop() {
  if (!Hrpc.HrpcAvailable) return;
  Hrpc.HrpcStopCount = PerfCounter();
  Hrpc.HrpcElapsedMs = HrpcMs(Hrpc.HrpcStartCount, Hrpc.HrpcStopCount, Hrpc.HrpcFrequency);
}
