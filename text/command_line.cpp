/*
 * Keeps the command line as a row of bytes, draws it over the last text row and manages the
 * history of commands. The status setters write numbers and letters into that row of bytes without
 * drawing; DrawCommandLine adds the prompt and the free space and puts it on the screen.
 * `history_position` ties the history functions together: 0 means a new command, n means that
 * entry n is recalled. The up and down keys change it, PrepareCommandField then loads the field
 * from that entry, and RecordCommand stores the finished field back by the same number.
 */
#include "text/command_line.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/char_table.h"
#include "platform/console.h"
#include "screen/number_field.h"
#include "screen/screen_driver.h"
#include "screen/screen_ui_state.h"
#include "screen/tones.h"
#include "text/line_record.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

ScreenUiState& Ui(TextContext& ed) { return ed.ui; }

// `size` is the offset where the view ends, not its length. The view points into `bytes` and is
// valid as long as they are.
std::string_view View(const RowTemplateBytes& bytes, int from, int size) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + from,
                          static_cast<size_t>(size - from));
}

// the last `width` characters of the value in FormatNumber5 form
void PutNumber(RowTemplateBytes& bytes, int at, uint16_t value, int width) {
  std::array<uint8_t, 5> digits;
  FormatNumber5(value, digits);
  // Five characters are formatted and the last `width` kept, so a value with more digits than the
  // field loses its leading ones.
  std::copy(digits.end() - width, digits.end(), bytes.begin() + at);
}

void PutPair(RowTemplateBytes& bytes, int at, uint16_t first, uint16_t last) {
  PutNumber(bytes, at, first, 3);
  bytes[at + 3] = ':';
  PutNumber(bytes, at + 4, last, 3);
}

void PutLetter(RowTemplateBytes& bytes, int at, bool on, char letter) {
  // The blank matters: it removes the letter left from an earlier call when the option is now off.
  bytes[at] = static_cast<uint8_t>(on ? letter : ' ');
}

void WritePrompt(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  uint8_t* prompt = ui.CommandLine.data() + kCommandLineLayout.prompt;
  const int n = ui.history_position;
  // Both forms are 7 bytes long, so each fully covers the other. The entry number is one
  // character, so n must stay below 10.
  const std::array<uint8_t, 7> text =
      n == 0 ? std::array<uint8_t, 7>{'C', 'O', 'M', 'M', 'A', 'N', 'D'}
             : std::array<uint8_t, 7>{'C', 'O', 'M', 'M', '(', static_cast<uint8_t>('0' + n), ')'};
  std::copy(text.begin(), text.end(), prompt);
}

// the SP field follows the free-space field that the text buffer keeps
void WriteFreeSpace(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  const FreeSpaceField field = FreeSpaceFieldOf(ed.text.buffer);
  std::copy(field.digits.begin(), field.digits.end(),
            ui.CommandLine.begin() + kCommandLineLayout.sp);
  ui.CommandLine[kCommandLineLayout.sp_attribute] = field.attribute;
}

// Positions count from 1. Callers must rule out 0, which means no recall and would index before
// the first entry.
CommandHistoryEntry& Entry(TextContext& ed, int position) { return Ui(ed).history[position - 1]; }

}  // namespace

void DrawCommandLine(TextContext& ed) {
  WritePrompt(ed);
  WriteFreeSpace(ed);
  // the line's 80 columns at the left, the rest of a wider row blank
  SetCursor(ed, CommandLineRow(ed), 1);
  ClearRow(ed);
  PutTemplate(ed, View(Ui(ed).CommandLine, 0, kCommandLineLayout.size));
}

void SetSessionStatusFields(TextContext& ed) {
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

void SetVisibleColumnsField(TextContext& ed) {
  const TextState& text = ed.text;
  const int first = text.ScrollOffset + 1;
  // The first 8 screen columns do not show text. At offset 0 and width 80 this gives columns 1 to
  // 72; at the largest offset, 182, it gives 183 to 254, which still fits the uint8_t fields.
  const int last = first + ed.screen.ScreenWidth - 9;
  ScreenUiState& ui = Ui(ed);
  ui.first_visible_column = static_cast<uint8_t>(first);
  ui.last_visible_column = static_cast<uint8_t>(last);
  PutPair(ui.CommandLine, kCommandLineLayout.wi, static_cast<uint16_t>(first),
          static_cast<uint16_t>(last));
}

FreeSpaceField FreeSpaceFieldOf(const TextBuffer& buf) {
  FreeSpaceField field;
  FormatNumber5(buf.free_space, field.digits);
  field.attribute = buf.BelowMinimum ? attr::kBlink : attr::kBright;
  return field;
}

void PrepareCommandField(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  LineRecord& field = ed.text.command_field;
  field.flags = Bits(RecordFlag::NewLine);
  field.length = 0;
  std::fill_n(field.data.begin(), field.FieldBytes(), 0);
  // Falls back to an empty field when the entry has nothing in it. This comes before the drawing
  // so that the prompt does not name that entry.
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
  // Without the Modified flag RecordCommand leaves the history alone, so a recalled command that
  // is run unchanged is not stored again.
  field.flags = 0;
  DrawRecord(ed, field, CommandLineRow(ed));
}

void RecordCommand(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  const LineRecord& field = ed.text.command_field;
  if (!field.Has(RecordFlag::Modified)) return;
  auto store = [&field](CommandHistoryEntry& entry) {
    const int count = std::min<int>(field.length, kCommandHistoryBytes);
    std::copy_n(field.data.begin(), count, entry.bytes.begin());
    entry.length = static_cast<uint8_t>(count);
  };
  if (ui.history_position == 0) {
    // The length counts the line end, so 1 means that nothing was typed.
    if (field.length <= 1) return;
    // the oldest entry's buffer becomes the newest
    std::rotate(ui.history.rbegin(), ui.history.rbegin() + 1, ui.history.rend());
    // Entries {A, B, C} now read {C, A, B}, and the new command overwrites C.
    store(ui.history[0]);
    return;
  }
  store(Entry(ed, ui.history_position));
}

void DropCommandsHolding(TextContext& ed, const CharTable& table) {
  ScreenUiState& ui = Ui(ed);
  size_t kept = 0;
  for (const CommandHistoryEntry& entry : ui.history) {
    if (HoldsTableByte(table, {entry.bytes.data(), entry.length})) continue;
    // `kept` is at most the index being read, so moving entries forward overwrites none that are
    // still to be checked.
    ui.history[kept++] = entry;
  }
  for (; kept < ui.history.size(); ++kept) ui.history[kept] = CommandHistoryEntry{};
  // The entries may have new numbers now, so an old position could name a different command.
  ui.history_position = 0;
}

void ResetHistoryPosition(TextContext& ed) { Ui(ed).history_position = 0; }

KeyResult OlderCommand(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  // The position counts down and 0 wraps to the highest number, with empty entries passed over.
  // With entries 1 and 2 filled, repeated calls give 2, 1, 0 and then 2 again.
  int position = ui.history_position == 0 ? kCommandHistoryEntries : ui.history_position - 1;
  while (position != 0 && Entry(ed, position).Empty()) --position;
  ui.history_position = static_cast<uint8_t>(position);
  return KeyResult::EditLineAgain;
}

KeyResult NewerCommand(TextContext& ed) {
  ScreenUiState& ui = Ui(ed);
  int position = ui.history_position + 1;
  if (position > kCommandHistoryEntries) position = 0;
  // An empty entry ends the walk here instead of being passed over, and the result is Done, not
  // another edit of the line.
  if (position == 0 || Entry(ed, position).Empty()) {
    ui.history_position = 0;
    return KeyResult::Done;
  }
  ui.history_position = static_cast<uint8_t>(position);
  return KeyResult::EditLineAgain;
}

}  // namespace scrivon
