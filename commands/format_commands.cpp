// The runs of the formatter that other parts of the editor start: the REFORM
// key, Auto Format after an edited line, after INPUT mode and after changes,
// and the questions that offer to re-format all text.
#include <span>

#include "commands/commands_context.h"
#include "commands/formatting.h"
#include "commands/line_command_state.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/number_field.h"
#include "text/key_functions.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kChangesPrompt = "      Changes were made. Re-format all text? {Y or N} \x10 \n";
constexpr Template kMarginsPrompt = "Margins changed. Re-format all text? {Y or N} \x10 \n";

bool AutoFormatOn(const CommandsContext& ed) {
  return ed.profile.EditOption(edit_option::kAutoFormat);
}

// the row showing the line that starts at p; 0 when none does
ScreenRow RowShowing(CommandsContext& ed, TextPos p) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (IsTextLine(line) && line->text_position == p) return r;
  }
  return ScreenRow{0};
}

// the first text line the window shows, or text end when it shows none
TextPos FirstShownLine(CommandsContext& ed) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (IsTextLine(line)) return line->text_position;
  }
  return ed.text.buffer.text_end;
}

TextPos LineBefore(const CommandsContext& ed, TextPos line) {
  return line == kTextStart ? kTextStart : SkipLinesBack(ed.text.buffer, line, 1).position;
}

TextPos LineStart(const CommandsContext& ed, TextPos p) {
  const uint8_t* bytes = ed.text.buffer.Data();
  while (p > kTextStart && bytes[p - 1] != kLineFeed) --p;
  return p;
}

}  // namespace

int ReformatParagraph(CommandsContext& ed) {
  TextState& t = ed.text;
  if (CommitOrRefuse(ed)) {
    const LineRecord* line = RowAt(ed, t.CursorRow).line;
    if (!IsTextLine(line)) {
      ErrorMessage(ed, kNotAllowedMessage);
    } else {
      const TextPos start = ParagraphStart(ed, line->text_position);
      const TextPos end = ParagraphEnd(ed, line->text_position);
      if (start != end) AutoFormatRange(ed, start, end);
    }
  }
  ResetKeySet(ed);
  return 0;
}

void AutoFormatRange(CommandsContext& ed, TextPos first, TextPos last) {
  TextBuffer& buf = ed.text.buffer;
  if (!CommitOrRefuse(ed) || buf.text_end == kTextStart) return;
  first = LineBefore(ed, LineStart(ed, std::min(first, buf.text_end)));
  const TextPos end = ParagraphEnd(ed, last);
  if (end == first) return;
  const ScreenRow row = first == kTextStart ? ScreenRow{1} : RowShowing(ed, first);
  // when the line before the range is above the window, the window keeps its
  // top line (or the line that took its place)
  const TextPos top = FirstShownLine(ed);
  TextPos follow = row == 0 && top > first && top < buf.text_end ? top : first;
  if ((FormatRange(ed, first, end, FormatKind::FormatMode, &follow) & line_answer::kRebuild) == 0) {
    return;
  }
  if (row != 0) {
    RebuildRows(ed, row, first);
  } else {
    RebuildRows(ed, ScreenRow{1}, follow);
  }
}

void AutoFormatAfterEdit(CommandsContext& ed) {
  TextState& t = ed.text;
  const ScreenRow row = t.CursorRow;
  if (!IsTextLine(RowAt(ed, row).line) || !CommitOrRefuse(ed)) return;
  const LineRecord* line = RowAt(ed, row).line;
  if (!IsTextLine(line)) return;
  const TextPos edited = line->text_position;
  const TextPos first = LineBefore(ed, edited);
  const TextPos last = ParagraphEnd(ed, edited);
  if (first == last || t.buffer.text_end == kTextStart) return;
  if ((FormatRange(ed, first, last, FormatKind::FormatMode) & line_answer::kRebuild) == 0) return;
  if (first == kTextStart) {
    RebuildRows(ed, ScreenRow{1}, kTextStart);
  } else if (row == 1) {
    // the edited line, now the second line of what was formatted
    RebuildRows(ed, ScreenRow{1}, SkipLinesForward(ed.text.buffer, first, 1).position);
  } else {
    RebuildRows(ed, row - 1, first);
  }
}

void AutoFormatAfterInput(CommandsContext& ed) {
  InputLines& in = ed.input_lines;
  // the lines are taken once, whether re-formatted or not
  const bool typed = in.any_line;
  in.any_line = false;
  if (AutoFormatOn(ed) && typed) AutoFormatRange(ed, in.first_line, in.latest_line);
}

void ReformatPrompt(CommandsContext& ed, std::string_view prompt) {
  bool& wanted = ed.commands.ReformatWanted;
  if (AutoFormatOn(ed) && wanted && AskYesNo(ed, prompt) && CommitOrRefuse(ed)) {
    const TextBuffer& buf = ed.text.buffer;
    if (buf.text_end != kTextStart) {
      FormatRange(ed, kTextStart, static_cast<TextPos>(buf.text_end - 1), FormatKind::FormatMode);
      // the window shows the top of the text (every row is read again, also
      // when the top was shown already)
      RebuildRows(ed, ScreenRow{1}, kTextStart);
      ed.text.CursorRow = ScreenRow{1};
    }
  }
  wanted = false;
}

void ReformatAfterChange(CommandsContext& ed) {
  // a change that replaced text always offers it
  ed.commands.ReformatWanted = true;
  MessageBuffer prompt(kChangesPrompt);
  FormatNumber5(ed.commands.search.ChangedCount, std::span<uint8_t, 5>(prompt.bytes, 5));
  ReformatPrompt(ed, prompt.text());
}

void ReformatAfterMargins(CommandsContext& ed) { ReformatPrompt(ed, kMarginsPrompt); }

}  // namespace scrivon
