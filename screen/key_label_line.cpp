/*
 * Draws the bottom row from the template bytes in ScreenUiState::KeyLabelLine, either the whole
 * line or just the tail with the keyboard-state letters. SetKeyboardStateLetters changes only
 * those bytes, so a new state shows once one of the two drawing functions runs after it. Drawing
 * the letters alone puts the cursors back; drawing the whole line does not.
 */
#include "screen/key_label_line.h"

#include <string_view>

#include "platform/console.h"
#include "screen/function_keys.h"
#include "screen/screen_context.h"
#include "screen/screen_driver.h"
#include "screen/screen_ui_state.h"

namespace scrivon {
namespace {

constexpr int kStateColumn = 77;

ScreenUiState& Ui(ScreenContext& ed) { return ed.ui; }

// `size` is the end offset within the template, not the length of the view, which is size - from.
// The view points into `bytes` and copies nothing.
std::string_view View(const RowTemplateBytes& bytes, int from, int size) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from,
                          static_cast<size_t>(size - from));
}

void PutLetter(RowTemplateBytes& bytes, int at, bool on, char letter) {
  bytes[at] = static_cast<uint8_t>(on ? letter : ' ');
}

// keeps everything of the driver's cursors across a drawing that may run
// in the middle of someone else's (the keyboard state is drawn whenever a
// toggle changes, even while a question holds the saved position)
class CursorKeeper {
 public:
  explicit CursorKeeper(ScreenContext& ed)
      : ed_(ed),
        saved_row_(ed.screen.saved_row),
        saved_column_(ed.screen.saved_column),
        hardware_row_(ed.console.CursorRow()),
        hardware_column_(ed.console.CursorColumn()) {
    // Reuses the driver's one saved position, so the caller's values had to be copied first.
    SaveCursor(ed_);
  }
  ~CursorKeeper() {
    // This must run before the next two lines, because it needs the position saved by the
    // constructor; only then can the caller's own saved position go back.
    RestoreCursor(ed_);
    ed_.screen.saved_row = saved_row_;
    ed_.screen.saved_column = saved_column_;
    ed_.console.SetCursorAt(hardware_row_, hardware_column_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  ScreenContext& ed_;
  int saved_row_;
  int saved_column_;
  int hardware_row_;
  int hardware_column_;
};

}  // namespace

void DrawKeyLabelLine(ScreenContext& ed) {
  // Comes first because it may change which keys are enabled, and so the label bytes drawn below.
  RefreshKeys(ed);
  SetCursor(ed, MessageRow(ed), 1);
  PutTemplate(ed, View(Ui(ed).KeyLabelLine, 0, kKeyLabelLineLayout.size));
}

void DrawKeyboardState(ScreenContext& ed) {
  if ((ed.screen.BottomLineFlags & bottom_line::kStateLettersOff) != 0) return;
  if (ed.screen.video == nullptr) return;
  // Created after both early returns, and lives until the template is out.
  CursorKeeper keep(ed);
  SetCursor(ed, MessageRow(ed), kStateColumn);
  PutTemplate(
      ed, View(Ui(ed).KeyLabelLine, kKeyLabelLineLayout.state_escape, kKeyLabelLineLayout.size));
}

void SetKeyboardStateLetters(ScreenContext& ed, uint8_t shift) {
  RowTemplateBytes& bytes = Ui(ed).KeyLabelLine;
  const int at = kKeyLabelLineLayout.state_letters;
  // Each place is written whether its key state is on or off, so old letters vanish: Caps Lock and
  // Insert alone give "C  I".
  PutLetter(bytes, at, (shift & shift_state::kCapsLock) != 0, 'C');
  PutLetter(bytes, at + 1, (shift & shift_state::kNumLock) != 0, 'N');
  PutLetter(bytes, at + 2, (shift & shift_state::kScrollLock) != 0, 'S');
  PutLetter(bytes, at + 3, (shift & shift_state::kInsert) != 0, 'I');
}

}  // namespace scrivon
