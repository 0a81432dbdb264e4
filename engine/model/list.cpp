#include "engine/model/list.h"

#include <atomic>

cList::~cList() { Clear(); }

uint64_t cList::NewVersion() {
  // Lists live on several threads; the counter is the only thing they share.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void cList::First() {
  fCurrent = fRoot;
  fEof = fRoot == nullptr;
}

void cList::Next() {
  if (!fCurrent) return;
  if (fCurrent->Next)
    fCurrent = fCurrent->Next;
  else
    fEof = true;
}

void cList::Add(void* data) {
  fVersion = NewVersion();
  PData n = new TData;
  n->Data = data;
  n->Prev = fLast;
  if (fLast)
    fLast->Next = n;
  else
    fRoot = n;
  fLast = n;
  fCurrent = n;
  fEof = false;
}

void cList::Delete() {
  PData c = fCurrent;
  if (!c) return;
  fVersion = NewVersion();
  if (c == fRoot) {
    fRoot = c->Next;
    if (fRoot) {
      fRoot->Prev = nullptr;
    } else {
      fLast = nullptr;
      fEof = true;
    }
    fCurrent = fRoot;
  } else if (c == fLast) {
    // Back to the predecessor with Eof as it was: a walk that deletes its last element looks at
    // the predecessor once more and then ends on Next.
    fLast = c->Prev;
    fLast->Next = nullptr;
    fCurrent = fLast;
  } else {
    c->Prev->Next = c->Next;
    c->Next->Prev = c->Prev;
    fCurrent = c->Next;
    fEof = false;
  }
  // A saved location on the freed node must never be restored.
  if (c == hCurrent) {
    hCurrent = nullptr;
    hValid = false;
  }
  delete c;
}

void cList::Clear() {
  fVersion = NewVersion();
  PData n = fRoot;
  while (n) {
    PData next = n->Next;
    delete n;
    n = next;
  }
  fRoot = fCurrent = fLast = nullptr;
  fEof = true;
  hCurrent = nullptr;
  hEof = true;
  hValid = true;
}

bool cList::MoveToP(const void* value) {
  for (First(); !fEof; Next())
    if (fCurrent->Data == value) return true;
  return false;
}

bool cList::MoveToI(int index) {
  if (index < 0) {
    fCurrent = fLast;
    fEof = true;
    return false;
  }
  First();
  for (int i = 0; i < index && !fEof; ++i) Next();
  return !fEof;
}

void cList::PushLocation() {
  hCurrent = fCurrent;
  hEof = fEof;
  hValid = true;
}

bool cList::PopLocation() {
  if (!hValid) return false;
  fCurrent = hCurrent;
  fEof = hEof || hCurrent == nullptr;
  return true;
}

int cList::Count() {
  int n = 0;
  for (First(); !fEof; Next()) ++n;
  return n;
}
