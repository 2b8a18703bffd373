#pragma once
// A console with scripted keys, a counting speaker and no presentation: for tests and headless runs.
#include <exception>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

// Thrown by ScriptedKeyboard when the script has no more keys: it stops any screen loop.
struct KeysExhausted : std::exception {
  const char* what() const noexcept override { return "no more scripted keys"; }
};

// Hands out its keys in order, then throws KeysExhausted and remembers that it ran out, so a run's end can
// tell "the script ended" from a real failure.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::vector<KeyCode> keys) : keys_(std::move(keys)) {}
  KeyCode ReadKey() override {
    if (next_ == keys_.size()) {
      exhausted_ = true;
      throw KeysExhausted();
    }
    const KeyCode key = keys_[next_++];
    if (key == kClick) clicked_ = nextClick_ < clicks_.size() ? clicks_[nextClick_++] : ScreenCell{};
    return key;
  }
  ScreenCell ClickedCell() const override { return clicked_; }
  void Push(KeyCode key) { keys_.push_back(key); }
  void Push(std::initializer_list<KeyCode> keys) { keys_.insert(keys_.end(), keys); }
  // A left click on the text screen's cell.
  void Click(int row, int col) {
    keys_.push_back(kClick);
    clicks_.push_back({row, col});
  }
  // Each byte of the text as a typed character.
  void Type(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
  }
  size_t Read() const { return next_; }  // the keys handed out so far
  size_t Remaining() const { return keys_.size() - next_; }
  bool Exhausted() const { return exhausted_; }

 private:
  std::vector<KeyCode> keys_;
  size_t next_ = 0;
  bool exhausted_ = false;
  std::vector<ScreenCell> clicks_;  // the cells of the kClick keys, in order
  size_t nextClick_ = 0;
  ScreenCell clicked_;
};

class CountingSpeaker : public Speaker {
 public:
  void Tone(int hertz, int milliseconds) override {
    ++tones;
    lastHertz = hertz;
    lastMilliseconds = milliseconds;
  }
  int tones = 0;
  int lastHertz = 0;
  int lastMilliseconds = 0;
};

class NullPresenter : public Presenter {
 public:
  void Present(ScreenMode, const TextScreen&, const GraphicsScreen&) override { ++presents; }
  void Pause(int) override { ++pauses; }
  int presents = 0;
  int pauses = 0;
};

// Everything a headless run needs, in one object.
struct HeadlessConsole {
  ScriptedKeyboard keys;
  CountingSpeaker speaker;
  NullPresenter presenter;
  Console console{keys, speaker, presenter};
};
