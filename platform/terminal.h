#pragma once
// The real terminal: raw keyboard input decoded into key codes, the terminal bell as the speaker, and the
// screen models presented with damage-only output. Restores the terminal on every way out of the program.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/device_attributes.h"
#include "platform/devices.h"
#include "platform/graphics_render.h"
#include "platform/graphics_screen.h"
#include "platform/terminal_decisions.h"
#include "platform/terminal_render.h"
#include "platform/terminfo.h"
#include "platform/text_screen.h"

struct MouseReport;

class Terminal : public Keyboard, public Speaker, public Presenter {
 public:
  // Raw mode, alternate screen, keyboard modes. Throws std::runtime_error if stdin or stdout is not a
  // terminal.
  static std::unique_ptr<Terminal> Open();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Main screen, cursor shown, keyboard modes reset, terminal settings as they were. Safe to call twice.
  void Restore();

  KeyCode ReadKey() override;
  KeyCode ReadTextKey() override;
  ScreenCell ClickedCell() const override { return clicked_; }
  void Tone(int hertz, int milliseconds) override;  // the terminal bell
  void Present(ScreenMode mode, const TextScreen& text, const GraphicsScreen& graphics) override;
  void Pause(int milliseconds) override;
  void SetTitle(std::string_view title) override;
  void SetSignalNote(std::string_view line) override;
  // The mouse reported (SGR mouse mode, the console's mouse events): the wheel as Up and Down, a left click
  // on the text screen as kClick; off on every way out. Shift with the mouse still selects text in
  // terminals.
  void EnableMouse();

  const TerminalCaps& Caps() const { return caps_; }
  // The bytes of each key or discarded sequence as it is decoded, the answers to the start-up questions
  // left out: for the tools that record what terminals send.
  // `withPrevious`: the bytes came in the same read as the last of the previous ones, as a multiplexer
  // sends keys it joined.
  void SetInputTap(std::function<void(std::string_view bytes, bool withPrevious)> tap) {
    inputTap_ = std::move(tap);
  }

 private:
  enum class Wait { kInput, kWakeUp, kTimeOut };

  Terminal();
  // Capabilities from the entry and the environment (colours, glyphs, keys, size).
  void Describe(const TerminalEnvironment& environment, const TerminalDescription& description);
  // Asks the terminal what only it can tell: its cursor shape and its device attributes.
  void Enter(const std::string& term);
  // Takes the answers to the start-up questions out of the input, however late they come.
  void TakeAnswers();
  // Acts on what the signal handlers noted (a resize, a resume): draws everything again.
  void HandleWakeUps();
  void UpdateSize();
  void Repaint();
  void WriteAll(const std::string& bytes);
  // Keeps what a frame shows, for repaints; true when the mode changed or nothing was shown yet.
  bool NoteFrame(ScreenMode mode, const TextScreen& text);
  // Everything again as escape sequences, or the too-small notice.
  void RepaintSequences();
  // The size, and with it whether the screen fits and how many rows of it are in view.
  void SetSize(int cols, int rows);
  // A frame as escape sequences, damage only (all of it after a mode change), or the too-small notice.
  // True when a text frame went through the renderer.
  bool PresentSequences(ScreenMode mode, bool modeChanged, const TextScreen& text,
                        const GraphicsScreen& graphics);
  // Waits up to `milliseconds` (-1: forever) for input or a wake-up from a signal.
  Wait WaitInput(int milliseconds);
  void ReadInput();
  // The next key; `text` when a field editor asks, where a Latin-1 letter is never read as an Alt key.
  KeyCode NextKey(bool text);
  // A mouse report as the key to hand on, the cell of a click kept; 0 for none (a click off the text
  // screen's rows or on a picture, anything while the too-small notice shows).
  KeyCode MouseKey(const MouseReport& report);

  TerminalCaps caps_;
  KeyStrings keys_;  // the entry's key strings, before the built-in tables
  KeyRules keyRules_;
  KeyState keyState_;
  bool shapeKnown_ = false;  // the terminal told its cursor shape
  bool answersDue_ = false;  // the device attributes have not been answered yet
  CellPixels answeredCell_;  // the cell size the terminal answered, for a window-size call without it
  size_t shapeLength_ = 0;
  int askedCols_ = 0;  // the window was asked to become 25 rows of this many columns; 0: not asked
  size_t shrinkLength_ = 0;
  TextFrameRenderer renderer_;
  GraphicsFrameRenderer graphicsRenderer_;  // keeps the last graphics picture, for repaints too
  bool restored_ = false;
  bool titles_ = true;  // the terminal takes a window title
  std::string title_;   // the title sequence last sent
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  std::string input_;   // bytes read but not yet decoded
  ScreenCell clicked_;  // the cell of the last kClick
  std::function<void(std::string_view, bool)> inputTap_;
  // For the tap: reads counted, where in input_ the last read's bytes begin, and the read that brought
  // the last byte of what was decoded last.
  unsigned reads_ = 0;
  size_t lastReadFrom_ = 0;
  unsigned lastDecodedRead_ = 0;
  // What the program last asked to show, kept to draw again after a resize or a resume.
  ScreenMode mode_ = ScreenMode::kText;
  bool havePicture_ = false;
  TextScreen text_;
  struct SystemConsole;  // what only one system has: on Windows the console's handles, modes, keys read ahead
  std::unique_ptr<SystemConsole> console_;
};
