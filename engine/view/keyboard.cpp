#include "engine/view/keyboard.h"

#include <algorithm>

cKeyboard* Keyboard = nullptr;

cKeyboard::~cKeyboard() {
  if (FRunning) Stop();
}

void cKeyboard::Start() { FRunning = true; }

void cKeyboard::Stop() {
  FRunning = false;
  FHeld.clear();
}

void cKeyboard::FireUp(uint8_t Key, uint32_t VirKey) {
  if (FOnKeyUp) {
    // Copy: the handler may replace the callback.
    TOnKeyUp f = FOnKeyUp;
    f(Key, VirKey);
  }
}

bool cKeyboard::KeyDown(uint32_t VirKey, uint8_t Key, bool IsAutoRepeat) {
  if (!FRunning || FPauseKey) return false;
  if (!IsAutoRepeat) {
    const bool known = std::any_of(FHeld.begin(), FHeld.end(), [&](const THeld& h) { return h.VirKey == VirKey; });
    if (!known) FHeld.push_back({VirKey, Key});
    if (FOnKeyDown) {
      TOnKeyDown f = FOnKeyDown;
      f(Key, VirKey);
    }
  }
  // A handler that pauses the keyboard (it opened a dialog) lets the keystroke through.
  return !FPauseKey;
}

bool cKeyboard::KeyUp(uint32_t VirKey, uint8_t Key, bool IsAutoRepeat) {
  if (!FRunning) return false;
  if (IsAutoRepeat) return !FPauseKey;
  auto it = std::find_if(FHeld.begin(), FHeld.end(), [&](const THeld& h) { return h.VirKey == VirKey; });
  const bool wasHeld = it != FHeld.end();
  if (wasHeld) FHeld.erase(it);
  if (FPauseKey) {
    // The key went down while we were active: its release still ends it, or the camera would keep
    // moving and a modifier would stay set. The keystroke itself passes through.
    if (wasHeld) FireUp(Key, VirKey);
    return false;
  }
  FireUp(Key, VirKey);
  return !FPauseKey;
}

void cKeyboard::ReleaseAll() {
  std::vector<THeld> held;
  held.swap(FHeld);
  for (const THeld& h : held) FireUp(h.Key, h.VirKey);
}
