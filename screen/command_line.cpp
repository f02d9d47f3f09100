/*
 * Keeps two row templates, the command line and the key-label line, as byte arrays in the UI
 * state, and draws them on request. Setters write letters and numbers at fixed offsets and mostly
 * leave the screen alone; a Draw function must follow before the change is seen. The command
 * history works through history_position: the two stepping functions choose an entry,
 * PrepareCommandField copies it into the field, and RecordCommand stores the field back after
 * Enter. Position 0 means a fresh command, and 1 is the newest entry.
 */
#include "screen/command_line.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "core/editor.h"
#include "platform/console.h"
#include "screen/screen_driver.h"
#include "screen/screen_ui_state.h"
#include "screen/tones.h"
#include "text/line_record.h"
#include "text/text_buffer.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

constexpr int kCommandRow = 24;
constexpr int kStateColumn = 77;

ScreenUiState& Ui(Editor& ed) { return ed.ui; }

std::string_view View(const RowTemplateBytes& bytes, int from, int size) {
  // size is the end offset, not a length: from 70 with size 80 views 10 bytes. The view borrows
  // the template and must not outlive it.
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from,
                          static_cast<size_t>(size - from));
}

// the last `width` characters of the value in FormatNumber5 form
void PutNumber(RowTemplateBytes& bytes, int at, uint16_t value, int width) {
  std::array<uint8_t, 5> digits;
  FormatNumber5(value, digits);
  // Copies exactly width characters, 5 at most, so a value too long for its field loses characters
  // at the front and does not spill into the next field.
  std::copy(digits.end() - width, digits.end(), bytes.begin() + at);
}

void PutPair(RowTemplateBytes& bytes, int at, uint16_t first, uint16_t last) {
  // Fills seven bytes: three for each number and the colon between them.
  PutNumber(bytes, at, first, 3);
  bytes[at + 3] = ':';
  PutNumber(bytes, at + 4, last, 3);
}

void PutLetter(RowTemplateBytes& bytes, int at, bool on, char letter) {
  bytes[at] = static_cast<uint8_t>(on ? letter : ' ');
}

// keeps everything of the driver's cursors across a drawing that may run
// in the middle of someone else's (the keyboard state is drawn whenever a
// toggle changes, even while a question holds the saved position)
class CursorKeeper {
 public:
  explicit CursorKeeper(Editor& ed)
      : ed_(ed),
        saved_row_(ed.screen.saved_row),
        saved_column_(ed.screen.saved_column),
        hardware_(ed.console.CursorPosition()) {
    // SaveCursor overwrites the driver's one saved position, which is why the initializers above
    // copied it first.
    SaveCursor(ed_);
  }
  ~CursorKeeper() {
    // Must run before the two lines below, as it reads the position that the constructor saved;
    // only then may the outer user's saved position go back. The hardware cursor comes last, so
    // that it ends where it was.
    RestoreCursor(ed_);
    ed_.screen.saved_row = saved_row_;
    ed_.screen.saved_column = saved_column_;
    ed_.console.SetCursorPosition(hardware_);
  }
  // A copy would run the restoring destructor a second time.
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  Editor& ed_;
  uint8_t saved_row_;
  uint8_t saved_column_;
  int hardware_;
};

void WritePrompt(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  uint8_t* prompt = ui.CommandLine.data() + kCommandLineLayout.prompt;
  const int n = ui.history_position;
  // Both forms are seven characters long, so each fully replaces the other. The number is a single
  // digit, so n must not exceed 9: entry 3 gives COMM(3).
  const std::array<uint8_t, 7> text =
      n == 0 ? std::array<uint8_t, 7>{'C', 'O', 'M', 'M', 'A', 'N', 'D'}
             : std::array<uint8_t, 7>{'C', 'O', 'M', 'M', '(', static_cast<uint8_t>('0' + n), ')'};
  std::copy(text.begin(), text.end(), prompt);
}

// the SP field follows the free-space field that the text buffer keeps
void WriteFreeSpace(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  const FreeSpaceField& field = ed.text.free_space_field;
  std::copy(field.digits.begin(), field.digits.end(),
            ui.CommandLine.begin() + kCommandLineLayout.sp);
  ui.CommandLine[kCommandLineLayout.sp_attribute] = field.attribute;
}

// Positions count from 1, so 0 must be ruled out before the call.
CommandHistoryEntry& Entry(Editor& ed, int position) { return Ui(ed).history[position - 1]; }

}  // namespace

void DrawCommandLine(Editor& ed) {
  // The template may hold an old prompt or free space, so both are renewed before it is sent to
  // the screen.
  WritePrompt(ed);
  WriteFreeSpace(ed);
  SetCursor(ed, kCommandRow, 1);
  PutTemplate(ed, View(Ui(ed).CommandLine, 0, kCommandLineLayout.size));
}

void DrawKeyLabelLine(Editor& ed) {
  SetCursor(ed, kMessageRow, 1);
  PutTemplate(ed, View(Ui(ed).KeyLabelLine, 0, kKeyLabelLineLayout.size));
}

void DrawKeyboardState(Editor& ed) {
  // Nothing is lost by returning here: the letters are kept in the template and appear when the
  // line is next drawn.
  if ((ed.screen.BottomLineFlags & bottom_line::kStateLettersOff) != 0) return;
  if (ed.screen.video == nullptr) return;
  CursorKeeper keep(ed);
  SetCursor(ed, kMessageRow, kStateColumn);
  // Starts at the escape before the letters and not at the first letter, so they get their own
  // attribute.
  PutTemplate(
      ed, View(Ui(ed).KeyLabelLine, kKeyLabelLineLayout.state_escape, kKeyLabelLineLayout.size));
}

void SetKeyboardStateLetters(Editor& ed, uint8_t shift) {
  RowTemplateBytes& bytes = Ui(ed).KeyLabelLine;
  const int at = kKeyLabelLineLayout.state_letters;
  PutLetter(bytes, at, (shift & shift_state::kCapsLock) != 0, 'C');
  PutLetter(bytes, at + 1, (shift & shift_state::kNumLock) != 0, 'N');
  PutLetter(bytes, at + 2, (shift & shift_state::kScrollLock) != 0, 'S');
  PutLetter(bytes, at + 3, (shift & shift_state::kInsert) != 0, 'I');
}

void SetSessionStatusFields(Editor& ed) {
  const Profile& p = ed.profile;
  RowTemplateBytes& bytes = Ui(ed).CommandLine;
  const int at = kCommandLineLayout.mode_letters;
  PutLetter(bytes, at, p.EditOption(edit_option::kWordWrapping), 'W');
  PutLetter(bytes, at + 1, p.EditOption(edit_option::kMaskInput), 'M');
  PutLetter(bytes, at + 2, p.EditOption(edit_option::kAutoScroll), 'S');
  PutLetter(bytes, at + 3, p.EditOption(edit_option::kAutoIndent), 'I');
  PutNumber(bytes, kCommandLineLayout.vs, p.VtScrollInc(), 2);
  PutNumber(bytes, kCommandLineLayout.hs, p.HzScrollInc(), 2);
  PutPair(bytes, kCommandLineLayout.bn, p.LeftBound(), p.RightBound());
  SetVisibleColumnsField(ed);
}

void SetVisibleColumnsField(Editor& ed) {
  const TextState& text = ed.text;
  const int first = text.ScrollOffset + 1;
  // With ScrollOffset 0 and ScreenWidth 80 the field shows columns 1 to 1 + 80 - 9 = 72; scrolled
  // by 20 it shows 21 to 92.
  const int last = first + text.ScreenWidth - 9;
  ScreenUiState& ui = Ui(ed);
  ui.first_visible_column = static_cast<uint8_t>(first);
  ui.last_visible_column = static_cast<uint8_t>(last);
  PutPair(ui.CommandLine, kCommandLineLayout.wi, static_cast<uint16_t>(first),
          static_cast<uint16_t>(last));
}

void SetFreeSpaceField(Editor& ed, uint16_t free_bytes, bool below_minimum) {
  FreeSpaceField& field = ed.text.free_space_field;
  FormatNumber5(free_bytes, field.digits);
  field.attribute = below_minimum ? attr::kBlink : attr::kBright;
  // Reaches the template only; DrawCommandLine puts it on the screen.
  WriteFreeSpace(ed);
}

void PrepareCommandField(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  LineRecord& field = ed.text.command_field;
  field.flags = Bits(RecordFlag::NewLine);
  field.length = 0;
  std::fill_n(field.data.begin(), field.FieldBytes(), 0);
  // Falls back to a fresh command when the chosen entry holds nothing. This has to be settled
  // before the drawing below, whose prompt names the position.
  if (ui.history_position != 0 && Entry(ed, ui.history_position).Empty()) {
    ui.history_position = 0;
    ShortLowTone(ed);
  }
  // the prompt says which entry, if any, the field holds
  DrawCommandLine(ed);
  if (ui.history_position == 0) return;
  const CommandHistoryEntry& entry = Entry(ed, ui.history_position);
  const int count = std::min<int>(entry.length, field.FieldBytes());
  std::copy_n(entry.bytes.begin(), count, field.data.begin());
  field.length = static_cast<uint8_t>(count);
  // With the flags cleared, Modified is off, so RecordCommand leaves the history alone unless the
  // recalled text is edited.
  field.flags = 0;
  DrawRecord(ed, field, kCommandRow);
}

void RecordCommand(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  const LineRecord& field = ed.text.command_field;
  if (!field.Has(RecordFlag::Modified)) return;
  auto store = [&field](CommandHistoryEntry& entry) {
    const int count = std::min<int>(field.length, kCommandHistoryBytes);
    std::copy_n(field.data.begin(), count, entry.bytes.begin());
    entry.length = static_cast<uint8_t>(count);
  };
  if (ui.history_position == 0) {
    // Fresh commands of one character or none are not worth a history entry and would push out the
    // oldest one.
    if (field.length <= 1) return;
    // the oldest entry's buffer becomes the newest
    std::rotate(ui.history.rbegin(), ui.history.rbegin() + 1, ui.history.rend());
    store(ui.history[0]);
    return;
  }
  // An edited recalled command replaces its own entry and the order stays as it was.
  store(Entry(ed, ui.history_position));
}

void ResetHistoryPosition(Editor& ed) { Ui(ed).history_position = 0; }

int OlderCommand(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  // Steps towards lower numbers, starting from the highest filled entry and skipping empty ones.
  // With three entries filled the positions run 3, 2, 1 and then 0, the fresh command.
  int position = ui.history_position == 0 ? kCommandHistoryEntries : ui.history_position - 1;
  while (position != 0 && Entry(ed, position).Empty()) --position;
  ui.history_position = static_cast<uint8_t>(position);
  return 1;
}

int NewerCommand(Editor& ed) {
  ScreenUiState& ui = Ui(ed);
  int position = ui.history_position + 1;
  // Steps towards higher numbers and returns to 0 past the last entry or at an empty one: with
  // three filled, 1, 2, 3, 0. The result is 1 only when an entry was chosen.
  if (position > kCommandHistoryEntries) position = 0;
  if (position == 0 || Entry(ed, position).Empty()) {
    ui.history_position = 0;
    return 0;
  }
  ui.history_position = static_cast<uint8_t>(position);
  return 1;
}

}  // namespace scrivon
