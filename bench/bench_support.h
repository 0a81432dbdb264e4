#pragma once
// What the scene benchmarks share: the frame's fixed state with a camera that sees the generated
// scene, and a reporter that keeps each benchmark's time so ratios can be printed after the run.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/gl/gl.h"
#include "engine/model/records.h"

inline void BenchFrameSetup(int width, int height) {
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(35, double(width) / height, 0.5, WorldLimit);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(-3000, -9000, 6000, 5000, 4000, 0, 0, 0, 1);
  const float pos[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, pos);
}

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Benchmark name -> real time per iteration; with --benchmark_repetitions the median of the
  // repetitions, so that one disturbed run on a shared machine does not make the ratio.
  std::map<std::string, double> Ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !FromMedian.count(r.benchmark_name()))
        Ms[r.benchmark_name()] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        Ms[r.run_name.str()] = r.GetAdjustedRealTime();
        FromMedian.insert(r.run_name.str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::set<std::string> FromMedian;
};
