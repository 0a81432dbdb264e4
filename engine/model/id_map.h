#pragma once
// TIdIndex: identifier -> record, kept by the scene beside each cList so that look-ups by id do not
// walk the list (a project of ten thousand devices must not load in quadratic time). The list keeps
// the order; this index only answers "which record has this id". It never owns the records.
#include <cstddef>
#include <cstdint>
#include <unordered_map>

template <typename T>
class TIdIndex {
 public:
  // False (and nothing changes) when id is 0 or already taken: identifiers are unique per list.
  bool Add(uint16_t id, T* rec) {
    if (id == 0 || rec == nullptr) return false;
    return fMap.emplace(id, rec).second;
  }
  // Removes id; with rec given only when id maps to that very record, so removing a record whose
  // id was never indexed (a duplicate refused by Add) cannot drop another record's entry.
  bool Remove(uint16_t id, const T* rec = nullptr) {
    auto it = fMap.find(id);
    if (it == fMap.end() || (rec && it->second != rec)) return false;
    fMap.erase(it);
    return true;
  }
  T* Find(uint16_t id) const {
    auto it = fMap.find(id);
    return it == fMap.end() ? nullptr : it->second;
  }
  bool Contains(uint16_t id) const { return fMap.count(id) != 0; }
  void Clear() { fMap.clear(); }
  std::size_t Size() const { return fMap.size(); }
  void Reserve(std::size_t n) { fMap.reserve(n); }

 private:
  std::unordered_map<uint16_t, T*> fMap;
};
