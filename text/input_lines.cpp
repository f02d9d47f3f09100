#include "text/input_lines.h"

#include <algorithm>

#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "text/cursor_motion.h"
#include "text/line_cursor.h"
#include "text/line_operations.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr uint8_t kInputArrow = 0x10;
constexpr uint8_t kDoubleBar = 0xBA;

bool IsIndentByte(uint8_t b) { return b == kBlank || b == kTab || b == kTabFill; }

// 1 + the leading blanks, tabs and tab fill of a text line; 1 for a bar or
// an empty row
LineColumn IndentOf(const LineRecord* line) {
  if (!IsTextLine(line)) return LineColumn{1};
  LineColumn c{1};
  while (c < kLineColumns && IsIndentByte(line->At(c))) ++c;
  return c;
}

// where a line put below the row goes in the text
TextPos PositionBelow(TextContext& ed, ScreenRow row) {
  for (ScreenRow r = row; r >= 1; --r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) continue;
    if (line->Is(RecordKind::StartBar)) return kTextStart;
    if (line->Is(RecordKind::EndBar)) return ed.text.buffer.text_end;
    if (IsTextLine(line)) return PositionAfter(*line);
  }
  return kTextStart;
}

uint8_t InputCapacity(const Profile& profile) {
  const int margin = profile.RightMargin();
  if (margin == 0) return kLineColumns;
  const int extra = profile.EditOption(edit_option::kWordWrapping) ? 2 : 1;
  return static_cast<uint8_t>(std::min(margin + extra, kLineColumns));
}

void SetPrefix(LineRecord& prefix, const uint8_t (&text)[kPrefixColumns], uint8_t attribute) {
  prefix.kind = Bits(RecordKind::Fixed) | Bits(RecordKind::Plain);
  prefix.screen_column = 1;
  prefix.attribute = attribute;
  prefix.flags = 0;
  prefix.data.fill(0);
  std::copy(std::begin(text), std::end(text), prefix.data.begin());
}

constexpr uint8_t kInsertPrefix[kPrefixColumns] = {'I', 'N', 'S',         'E',
                                                   'R', 'T', kInputArrow, kInputArrow};
constexpr uint8_t kOrdinaryPrefix[kPrefixColumns] = {'.', '.', '.', '.', '.', '.', '.', kDoubleBar};

bool HasTab(const uint8_t* bytes, int n) { return std::find(bytes, bytes + n, kTab) != bytes + n; }

// the input mask from column 1, cut to the Right Margin when one is set
void CopyMask(TextContext& ed, LineRecord& line) {
  Profile& profile = ed.profile;
  if (!profile.EditOption(edit_option::kMaskInput) || profile.MaskLength() == 0) return;
  int n = std::min<int>(profile.MaskLength(), kLineColumns);
  if (profile.RightMargin() > 0) n = std::min<int>(n, profile.RightMargin());
  n = std::min(n, line.capacity - 1);
  const uint8_t* mask = profile.MaskText().data();
  std::copy_n(mask, n, line.data.begin());
  if (HasTab(mask, n)) RelayoutRecord(ed, line);
  FinishRecord(line);
}

// the carry at `column`, as much as fits in the text columns; the cursor
// goes just after it
void PlaceCarry(TextContext& ed, LineRecord& line, LineColumn column) {
  InputLines& in = ed.input_lines;
  const int margin = ed.profile.RightMargin();
  const int last = margin > 0 ? std::min(margin, line.capacity - 1) : kLineColumns - 1;
  int copied = 0;
  for (LineColumn c = column; c <= last && copied < in.carry_length; ++c) {
    line.At(c) = in.carry[copied++];
  }
  if (HasTab(in.carry.data(), copied)) RelayoutRecord(ed, line);
  LineColumn cursor = column;
  for (int i = 0; i < copied; ++i) {
    ++cursor;
    while (cursor <= line.capacity && line.At(cursor) == kTabFill) ++cursor;
  }
  ed.text.CursorColumn = cursor;
  line.Set(RecordFlag::Modified);
  FinishRecord(line);
  in.carry_length = 0;
}

// the cursor column brought into the visible columns; true when that
// scrolled (and so redrew every row)
bool ScrollToCursor(TextContext& ed) {
  TextState& t = ed.text;
  const LineColumn column = t.CursorColumn;
  const int width = ed.screen.ScreenWidth;
  const int step = std::max<int>(ed.profile.HzScrollInc(), 1);
  bool scrolled = false;
  if (column <= width - 10 && t.ScrollOffset > 0) {
    ScrollLeft(ed, t.ScrollOffset);
    return true;
  }
  while (column < t.ScrollOffset + 1 && t.ScrollOffset > 0) {
    ScrollLeft(ed, step);
    scrolled = true;
  }
  while (column >= t.ScrollOffset + width - 8 && t.ScrollOffset < MaxScrollOffset(ed)) {
    ScrollRight(ed, step);
    scrolled = true;
  }
  return scrolled;
}

// word wrapping: the last word (from past the last blank at or before the
// Right Margin to the column after it) and the overflow character move to
// the next line; without it only the overflow character does
void TakeCarry(TextContext& ed, LineRecord& line, uint8_t overflow) {
  InputLines& in = ed.input_lines;
  const Profile& profile = ed.profile;
  in.carry_length = 0;
  auto add = [&in](uint8_t b) {
    if (b != kTabFill && in.carry_length < kLineColumns) in.carry[in.carry_length++] = b;
  };
  const int margin = profile.RightMargin();
  if (margin > 0 && margin < kLineColumns && profile.EditOption(edit_option::kWordWrapping)) {
    const uint8_t past = line.At(LineColumn{margin + 1});
    // after an overflow the column past the margin was typed into; a blank
    // there is gone already (the line editor drops trailing blanks)
    if (overflow != 0 || (past != kLineFeed && past != 0)) {
      LineColumn b{margin};
      while (b >= 2 && !IsBlankLike(line.At(b))) --b;
      if (b >= 2) {
        for (LineColumn c = b + 1; c <= margin + 1; ++c) {
          const uint8_t byte = line.At(c);
          add(byte == 0 || byte == kLineFeed ? kBlank : byte);
        }
        if (overflow != 0) add(overflow);
        for (LineColumn c = b + 1; c <= std::min(margin + 2, kLineColumns); ++c) line.At(c) = 0;
        FinishRecord(line);
        return;
      }
    }
  }
  if (overflow != 0) add(overflow);
}

}  // namespace

ScreenRow InputAnchorRow(TextContext& ed) {
  for (ScreenRow r = ed.text.CursorRow; r >= 1; --r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (IsTextLine(line) || (line != nullptr && line->Is(RecordKind::StartBar))) return r;
  }
  return ScreenRow{0};
}

void BeginInputLines(TextContext& ed) { ed.input_lines.Begin(); }

namespace {

// the row below the cursor row made free for the new line, the cursor on it
// (the window moves on when the cursor is on the last row); false when the
// END bar on the last row gave way, so that no screen row needs opening
bool FreeRowBelow(TextContext& ed) {
  TextState& t = ed.text;
  bool open_screen_row = true;
  if (t.CursorRow < TextRows(ed)) {
    ReleaseRows(ed, ScreenRow{TextRows(ed)}, 1);
    ++t.CursorRow;
    for (ScreenRow r{TextRows(ed)}; r > t.CursorRow; --r) RowAt(ed, r) = RowAt(ed, r - 1);
  } else if (!IsTextLine(RowAt(ed, ScreenRow{TextRows(ed)}).line)) {
    // the END bar gives way to the new line
    ReleaseRows(ed, ScreenRow{TextRows(ed)}, 1);
    open_screen_row = false;
  } else {
    // the window moves one line on
    ReleaseRows(ed, ScreenRow{1}, 1);
    for (ScreenRow r{1}; r < TextRows(ed); ++r) RowAt(ed, r) = RowAt(ed, r + 1);
  }
  RowAt(ed, t.CursorRow) = Row{};
  return open_screen_row;
}

void SetUpInputRecord(const TextContext& ed, LineRecord& line, TextPos position) {
  line.flags = Bits(RecordFlag::NewLine);
  line.kind = 0;
  line.capacity = InputCapacity(ed.profile);
  line.screen_column = kLineScreenColumn;
  line.attribute = attr::kNormal;
  line.text_position = position;
  line.stored_length = 0;
  line.length = 1;
}

// where typing starts on the new line: the Left Margin, or the indentation
// of the line above under Auto Indent
LineColumn StartColumn(TextContext& ed, const LineRecord& line) {
  const Profile& profile = ed.profile;
  LineColumn column{1};
  if (profile.LeftMargin() > 0) {
    column = LineColumn{profile.LeftMargin()};
  } else if (profile.EditOption(edit_option::kAutoIndent)) {
    column = IndentOf(RowAt(ed, ed.text.CursorRow - 1).line);
  }
  return std::min(column, LineColumn{line.capacity - 1});
}

}  // namespace

bool OpenInputLine(TextContext& ed) {
  TextState& t = ed.text;
  InputLines& in = ed.input_lines;
  if (!CommitWindow(ed) || t.buffer.BelowMinimum) {
    ErrorMessage(ed, kBelowMinimumMessage);
    ed.session.edit_mode = EditMode::Command;
    return false;
  }
  // a line shown on more than one row gets its new line below the last
  t.CursorRow = ShowWholeLine(ed, t.CursorRow).last;
  const ScreenRow above = t.CursorRow;
  const TextPos position = PositionBelow(ed, above);

  const bool open_screen_row = FreeRowBelow(ed);

  // a row was just released, so both pools have a record to give
  LineRecord* line = AllocRecord(ed.text, RecordPoolKind::Line);
  LineRecord* prefix = AllocRecord(ed.text, RecordPoolKind::Prefix);
  if (line == nullptr || prefix == nullptr) {
    FreeRecord(ed.text, line);
    FreeRecord(ed.text, prefix);
    RebuildRows(ed, ScreenRow{1},
                SkipLinesBack(ed.text.buffer, position, t.CursorRow.value() - 1).position);
    ErrorMessage(ed, kBelowMinimumMessage);
    ed.session.edit_mode = EditMode::Command;
    return false;
  }
  SetUpInputRecord(ed, *line, position);
  // the end of the line above, whose end the line gets once it is typed
  if (in.continue_above) {
    line->end = in.carry_end;
  } else {
    line->end = EndForLineAt(ed, position);
  }
  SetPrefix(*prefix, kInsertPrefix, attr::kEmphasis);
  RowAt(ed, t.CursorRow) = Row{line, prefix};
  in.row = t.CursorRow;
  if (!in.any_line) {
    in.any_line = true;
    in.first_line = position;
  }
  in.latest_line = position;

  CopyMask(ed, *line);

  const LineColumn column = StartColumn(ed, *line);
  t.CursorColumn = column;
  if (in.carry_length > 0) PlaceCarry(ed, *line, column);

  if (!ScrollToCursor(ed)) {
    if (open_screen_row) {
      SetCursor(ed, above.value(), 1);
      OpenRowBelow(ed);
    }
    DrawRows(ed, t.CursorRow, 1);
    RestoreRow25(ed);
  }
  return true;
}

bool FinishInputLine(TextContext& ed, const EditResult& result) {
  TextState& t = ed.text;
  InputLines& in = ed.input_lines;
  const ScreenRow row = in.row;
  in.row = ScreenRow{0};
  if (row < 1 || row > TextRows(ed)) return false;
  Row& r = RowAt(ed, row);
  if (!IsTextLine(r.line)) return false;
  LineRecord& line = *r.line;
  line.capacity = kLineColumns;
  if (r.prefix != nullptr) {
    SetPrefix(*r.prefix, kOrdinaryPrefix, attr::kBright);
    SetOrdinaryPrefix(*r.prefix, &line);
  }

  const bool modified = line.Has(RecordFlag::Modified);
  const bool kept = modified && (ed.session.edit_mode == EditMode::Input || line.length > 1);
  // the line goes in: a continued line above it ends there, and a line
  // that overflowed into it goes on in it
  if (kept && line.Has(RecordFlag::NewLine) && line.text_position > kTextStart) {
    const TextPos above = LineStartOf(t.buffer, static_cast<TextPos>(line.text_position - 1));
    if (in.continue_above) {
      SetLineEnd(ed, above, LineEnd::Continued);
    } else {
      EndLineBeforeNew(ed, above);
    }
  }
  // a line above the text's first line
  if (kept && line.Has(RecordFlag::NewLine) && line.text_position == kTextStart) {
    EndOutputLine(ed, RealLineEnd(ed, kTextStart));
  }
  in.continue_above = false;
  if (modified && ed.session.edit_mode == EditMode::Input) {
    // an overflow at the last column carries the line on into the next
    if (result.overflow != 0 && ed.session.line_marks != LineMarks::Plain &&
        ed.profile.RightMargin() == 0) {
      in.continue_above = true;
      in.carry_end = line.end;
    }
    TakeCarry(ed, line, result.overflow);
    DrawRows(ed, row, 1);
    return true;
  }
  DrawRows(ed, row, 1);
  if (!modified || line.length <= 1) {
    // the lines typed end above the one removed
    if (in.latest_line == in.first_line) {
      in.any_line = false;
    } else {
      in.latest_line = SkipLinesBack(ed.text.buffer, in.latest_line, 1).position;
    }
    // the new line's row may no longer be the cursor row (KeyUp)
    const ScreenRow cursor = t.CursorRow;
    t.CursorRow = row;
    DeleteLine(ed);
    t.CursorRow = cursor;
  }
  return false;
}

}  // namespace scrivon
