#pragma once
// The machine's services as the program sees them: a keyboard, a tone generator and a presenter that shows
// the screen models to the user.
#include <string_view>

#include "platform/key_codes.h"

class TextScreen;
class GraphicsScreen;

enum class ScreenMode { kText, kGraphics };

// A cell of the text screen, 1-based; row 0: none.
struct ScreenCell {
  int row = 0, col = 0;
  bool operator==(const ScreenCell&) const = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until one key press is available and returns its code.
  virtual KeyCode ReadKey() = 0;
  // The same while a text field is being typed into, where a character is always the character, never a
  // key some terminal sends in its form.
  virtual KeyCode ReadTextKey() { return ReadKey(); }
  // Where the last kClick read was: the text screen's cell under the pointer, as the screen was shown.
  virtual ScreenCell ClickedCell() const { return {}; }
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Tone(int hertz, int milliseconds) = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the current model. Called only by Console before a key is read (and before a pause).
  virtual void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) = 0;
  // A short pause with the screen as presented (the save notice).
  virtual void Pause(int milliseconds) { (void)milliseconds; }
  // The window's title (UTF-8), where there is one; the title it had comes back at the end.
  virtual void SetTitle(std::string_view title) { (void)title; }
  // The line (UTF-8, with its line end) written on standard error should a signal end the program now,
  // after the terminal is put back; "" for none.
  virtual void SetSignalNote(std::string_view line) { (void)line; }
};
