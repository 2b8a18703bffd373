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

  KeyCode WaitKey() {
    if (beforeKey_) beforeKey_();
    Present();
    return keyboard_.ReadKey();
  }
  // A key for a field editor: typed characters stay characters.
  KeyCode WaitTextKey() {
    Present();
    return keyboard_.ReadTextKey();
  }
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

 private:
  Keyboard& keyboard_;
  Speaker& speaker_;
  Presenter& presenter_;
  TextScreen text_;
  GraphicsScreen graphics_;
  ScreenMode mode_ = ScreenMode::kText;
  std::function<void()> beforeKey_;
};
