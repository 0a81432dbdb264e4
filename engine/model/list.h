#pragma once
#include <cstdint>
// cList: the doubly linked list of untyped pointers the scene keeps its records in. One built-in
// cursor walks it; insertion order is draw order, pick order and file order. The list never owns
// what it points to: callers free their records themselves.
//
// Every walk has the same shape:
//   for (L.First(); !L.Eof(); ) { work on L.Current(); then either L.Next() or L.Delete(); }

struct TData;
using PData = TData*;

struct TData {
  void* Data = nullptr;
  PData Next = nullptr;  // nil at the end
  PData Prev = nullptr;  // nil at the start
};

class cList {
 public:
  cList() : fVersion(NewVersion()) {}
  ~cList();
  cList(const cList&) = delete;
  cList& operator=(const cList&) = delete;

  // Cursor on the first node; Eof is true exactly when the list is empty.
  void First();
  // Moves to the following node. Past the end Eof becomes true and the cursor stays on the last
  // node, so Current still yields the last element. Nothing without a cursor.
  void Next();
  // Appends; the cursor moves to the new node and Eof becomes false.
  void Add(void* data);
  // Removes the node under the cursor (never its data). The cursor moves to the following node;
  // when the removed node was the last one, back to its predecessor with Eof unchanged.
  void Delete();
  // Frees every node; the saved location is reset to "no cursor, Eof".
  void Clear();

  // Walks from the first node to the first node holding value. On failure the walk has run off the
  // end: Eof is true and the cursor is on the last node.
  bool MoveToP(const void* value);
  // Cursor on the node of zero-based position index. Out of range (negative included) leaves the
  // cursor on the last node with Eof true and returns false.
  bool MoveToI(int index);

  // One saved cursor position. PopLocation restores it only while the saved node is still in the
  // list (it was not deleted in between) and returns whether it did; otherwise the cursor stays
  // where the intervening operations left it. The list's own links are never touched by a pop.
  void PushLocation();
  bool PopLocation();

  void* Current() const { return fCurrent ? fCurrent->Data : nullptr; }
  void SetCurrent(void* data) {
    if (fCurrent) fCurrent->Data = data;
    fVersion = NewVersion();
  }
  void* TestNext() const { return fCurrent && fCurrent->Next ? fCurrent->Next->Data : nullptr; }
  void* TestPrev() const { return fCurrent && fCurrent->Prev ? fCurrent->Prev->Data : nullptr; }
  bool Eof() const { return fEof; }
  // Number of nodes by a walk: leaves the cursor on the last node with Eof true.
  int Count();
  bool IsEmpty() const { return fRoot == nullptr; }
  // Changes with every change of the list's contents (not with cursor moves), and no two lists
  // ever share a version: a copy of the contents made at one version is still the contents of the
  // list that has that version now.
  uint64_t Version() const { return fVersion; }

 private:
  PData fRoot = nullptr;
  PData fCurrent = nullptr;
  PData fLast = nullptr;
  bool fEof = true;
  PData hCurrent = nullptr;
  bool hEof = true;
  bool hValid = true;  // false once the saved node has been deleted
  uint64_t fVersion;
  static uint64_t NewVersion();
};
