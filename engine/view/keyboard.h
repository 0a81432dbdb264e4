#pragma once
// Key presses and releases of the 3D view, turned into key-down and key-up events that carry the
// character the key produces and its Windows virtual-key code. The view feeds every key event in
// and consumes the keystroke when told to; while paused, keystrokes pass through untouched.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Key: the character the key produces (0 when none or more than one); VirKey: the virtual-key code.
using TOnKeyDown = std::function<void(uint8_t Key, uint32_t VirKey)>;
using TOnKeyUp = std::function<void(uint8_t Key, uint32_t VirKey)>;

class cKeyboard {
 public:
  cKeyboard() = default;
  ~cKeyboard();
  cKeyboard(const cKeyboard&) = delete;
  cKeyboard& operator=(const cKeyboard&) = delete;

  void Start();
  void Stop();
  bool Running() const { return FRunning; }
  bool PauseKey() const { return FPauseKey; }
  void SetPauseKey(bool v) { FPauseKey = v; }

  const TOnKeyDown& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TOnKeyDown f) { FOnKeyDown = std::move(f); }
  const TOnKeyUp& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TOnKeyUp f) { FOnKeyUp = std::move(f); }

  // Entry points for the view's key events. The result tells the view to consume the keystroke
  // (true) or let it through to the focused control (false). Auto-repeated presses and releases
  // fire nothing, so holding a key fires one key-down and one key-up.
  bool KeyDown(uint32_t VirKey, uint8_t Key, bool IsAutoRepeat);
  bool KeyUp(uint32_t VirKey, uint8_t Key, bool IsAutoRepeat);

  // Fires a key-up for every key whose key-down was fired and that is still held, whether or not the
  // keyboard is paused: for when the view loses the focus and will not see those releases.
  void ReleaseAll();

  // Keys whose key-down was fired and whose key-up was not yet.
  size_t HeldCount() const { return FHeld.size(); }

 private:
  struct THeld {
    uint32_t VirKey;
    uint8_t Key;
  };
  void FireUp(uint8_t Key, uint32_t VirKey);

  bool FRunning = false;
  std::atomic<bool> FPauseKey{false};
  TOnKeyDown FOnKeyDown;
  TOnKeyUp FOnKeyUp;
  std::vector<THeld> FHeld;
};

// The keyboard of the program; created and freed by the main window.
extern cKeyboard* Keyboard;
