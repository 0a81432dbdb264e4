#pragma once
// cPointList: a wire's polyline. The points lie in one array that a re-routing empties and fills
// again without giving its memory back, so a drag that re-routes thousands of wires per step does
// not allocate. Walks keep cList's cursor rules:
//   for (L.First(); !L.Eof(); L.Next()) use L.Current();
// Next past the end sets Eof and leaves the cursor on the last point; Count walks and leaves it
// there too. There is no Delete: a polyline is only ever rebuilt whole.
#include <cstddef>
#include <vector>

#include "engine/gl/types.h"

class cPointList {
 public:
  void First() {
    fCur = 0;
    fEof = fPts.empty();
  }
  void Next() {
    if (fPts.empty()) return;
    if (fCur + 1 < fPts.size()) ++fCur;
    else fEof = true;
  }
  // Appends; the cursor moves to the new point and Eof becomes false.
  void Add(const TVertex& v) {
    fPts.push_back(v);
    fCur = fPts.size() - 1;
    fEof = false;
  }
  // Empties the list and keeps its memory for the next routing.
  void Clear() {
    fPts.clear();
    fCur = 0;
    fEof = true;
  }
  // The point under the cursor, nullptr when the list is empty.
  TVertex* Current() { return fPts.empty() ? nullptr : &fPts[fCur]; }
  const TVertex* Current() const { return fPts.empty() ? nullptr : &fPts[fCur]; }
  bool Eof() const { return fEof; }
  bool IsEmpty() const { return fPts.empty(); }
  // Number of points; as cList's walk, it leaves the cursor on the last point with Eof true.
  int Count() {
    fCur = fPts.empty() ? 0 : fPts.size() - 1;
    fEof = true;
    return static_cast<int>(fPts.size());
  }

  // Direct reading, without the cursor.
  std::size_t Size() const { return fPts.size(); }
  const TVertex* Data() const { return fPts.data(); }
  const TVertex& operator[](std::size_t i) const { return fPts[i]; }
  std::vector<TVertex>::const_iterator begin() const { return fPts.begin(); }
  std::vector<TVertex>::const_iterator end() const { return fPts.end(); }

 private:
  std::vector<TVertex> fPts;
  std::size_t fCur = 0;
  bool fEof = true;
};
