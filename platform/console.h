#pragma once
#include <functional>
#include <string_view>
#include <utility>

// What every screen is handed: the two screen models, the current mode, the keyboard, the speaker and the
// presenter. Drawing only changes the models; WaitKey presents them and then blocks for one key.
#include "platform/devices.h"
#include "platform/graphics_screen.h"
#include "platform/text_screen.h"

class Console {
 public:
  Console(Keyboard& keyboard, Speaker& speaker, Presenter& presenter)
      : keyboard_(keyboard), speaker_(speaker), presenter_(presenter) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen& Text() { return text_; }
  const TextScreen& Text() const { return text_; }
  GraphicsScreen& Graphics() { return graphics_; }
  const GraphicsScreen& Graphics() const { return graphics_; }
  ScreenMode Mode() const { return mode_; }
  void SetMode(ScreenMode mode) { mode_ = mode; }

  KeyCode WaitKey() { return Wait(false, false); }
  // A key for a field editor: typed characters stay characters.
  KeyCode WaitTextKey() { return Wait(true, false); }
  // A key, or kClick for a left click on the text screen at Clicked(). Only screens that map clicks to
  // their rows ask for them; the others never see one.
  KeyCode WaitKeyOrClick() { return Wait(false, true); }
  ScreenCell Clicked() const { return keyboard_.ClickedCell(); }
  void Present() { presenter_.Present(mode_, text_, graphics_); }
  void Pause(int milliseconds) {
    Present();
    presenter_.Pause(milliseconds);
  }
  void Tone(int hertz, int milliseconds) { speaker_.Tone(hertz, milliseconds); }
  void SetTitle(std::string_view title) { presenter_.SetTitle(title); }
  void SetSignalNote(std::string_view line) { presenter_.SetSignalNote(line); }
  // Run before every key is waited for (the window title follows what the program holds).
  void SetBeforeKey(std::function<void()> hook) { beforeKey_ = std::move(hook); }
  // Sees every key first; a key it takes (true) never reaches the screen that waited for it.
  void SetKeyHook(std::function<bool(KeyCode)> hook) { keyHook_ = std::move(hook); }

 private:
  KeyCode Wait(bool text, bool clicks) {
    for (;;) {
      if (beforeKey_) beforeKey_();
      Present();
      const KeyCode key = text ? keyboard_.ReadTextKey() : keyboard_.ReadKey();
      if (key == kClick && !clicks) continue;
      if (!keyHook_ || !keyHook_(key)) return key;
    }
  }

  Keyboard& keyboard_;
  Speaker& speaker_;
  Presenter& presenter_;
  TextScreen text_;
  GraphicsScreen graphics_;
  ScreenMode mode_ = ScreenMode::kText;
  std::function<void()> beforeKey_;
  std::function<bool(KeyCode)> keyHook_;
};
