#pragma once
// A console with scripted keys, a counting speaker and no presentation: for tests and headless runs.
#include <deque>
#include <exception>
#include <initializer_list>
#include <string_view>

#include "platform/console.h"

// Thrown by ScriptedKeyboard when the script has no more keys: it stops any screen loop.
struct KeysExhausted : std::exception {
  const char* what() const noexcept override { return "no more scripted keys"; }
};

class ScriptedKeyboard : public Keyboard {
 public:
  KeyCode ReadKey() override {
    if (keys_.empty()) throw KeysExhausted();
    KeyCode k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void Push(KeyCode key) { keys_.push_back(key); }
  void Push(std::initializer_list<KeyCode> keys) { keys_.insert(keys_.end(), keys); }
  // Each byte of the text as a typed character.
  void Type(std::string_view text) {
    for (char c : text) keys_.push_back(static_cast<uint8_t>(c));
  }
  size_t Remaining() const { return keys_.size(); }

 private:
  std::deque<KeyCode> keys_;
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
