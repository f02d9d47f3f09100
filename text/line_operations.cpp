#include "text/line_operations.h"

#include <algorithm>

#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/cursor_motion.h"
#include "text/line_cursor.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kNothingSaved = "There are NO saved lines to recover.\n";
constexpr Template kCannotSplit = "Line cannot be SPLIT at this point.\n";

constexpr uint8_t kLineScreenColumn = 9;
constexpr uint8_t kInputArrow = 0x10;
constexpr uint8_t kDoubleBar = 0xBA;
constexpr int kUndeleKey = 16;

bool IsIndentByte(uint8_t b) { return b == kBlank || b == kTab || b == kTabFill; }

// 1 + the leading blanks, tabs and tab fill of a text line; 1 for a bar or
// an empty row
LineColumn IndentOf(const LineRecord* line) {
  if (!IsTextLine(line)) return 1;
  LineColumn c = 1;
  while (c < kLineColumns && IsIndentByte(line->At(c))) ++c;
  return c;
}

// where the next row's record starts in the text: after the line, or after
// the first part of a line that goes on in the next row
TextPos PositionAfter(const LineRecord& line) {
  return static_cast<TextPos>(line.text_position + line.stored_length);
}

bool GoesOn(const LineRecord* line) { return IsTextLine(line) && ContinuesOnNextRow(*line); }

// the rows that show one line of the text: more than one for a line whose
// tabs widen it past the last column
struct LineRows {
  ScreenRow first = 0;
  ScreenRow last = 0;
};

bool IsScaleRow(TextContext& ed, ScreenRow r) {
  return r >= 1 && r <= kTextRows && RowAt(ed, r).line == &ed.text.ScaleLine;
}

// the rows that show the line on `row`; the column ruler may stand between
// two of them
LineRows RowsOfLine(TextContext& ed, ScreenRow row) {
  LineRows rows{row, row};
  for (;;) {
    ScreenRow above = rows.first - 1;
    if (IsScaleRow(ed, above)) --above;
    if (above < 1 || !GoesOn(RowAt(ed, above).line)) break;
    rows.first = above;
  }
  while (GoesOn(RowAt(ed, rows.last).line)) {
    ScreenRow below = rows.last + 1;
    if (IsScaleRow(ed, below)) ++below;
    if (below > kTextRows || !IsTextLine(RowAt(ed, below).line)) break;
    rows.last = below;
  }
  return rows;
}

// the rows of the line on `row`, all of them in the window: a line that
// goes on below row 24 moves up with the window until its last row is row
// 24; one that begins above row 1 is shown from its start on row 1 (the
// window filled again). The window must be committed.
LineRows ShowWholeLine(TextContext& ed, ScreenRow row) {
  const LineRecord* line = RowAt(ed, row).line;
  LineRows rows = RowsOfLine(ed, row);
  if (!IsTextLine(line)) return rows;
  const TextPos top = RowAt(ed, rows.first).line->text_position;
  const TextPos start = LineStartOf(ed.text.buffer, top);
  if (start == top && !GoesOn(RowAt(ed, rows.last).line)) return rows;
  if (start == top && rows.last == kTextRows) {
    auto& table = ed.text.RowTable;
    while (rows.first > 1 && GoesOn(RowAt(ed, kTextRows).line)) {
      ReleaseRows(ed, 1, 1);
      std::rotate(table.begin(), table.begin() + 1, table.end());
      FillRows(ed, kTextRows, 1, PositionAfter(*RowAt(ed, kTextRows - 1).line));
      --rows.first;
    }
    if (!GoesOn(RowAt(ed, kTextRows).line)) {
      DrawRows(ed, 1, kTextRows);
      return RowsOfLine(ed, rows.first);
    }
  }
  ReleaseRows(ed, 1, kTextRows);
  FillRows(ed, 1, kTextRows, start);
  DrawRows(ed, 1, kTextRows);
  return RowsOfLine(ed, start == kTextStart ? 2 : 1);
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
    const uint8_t past = line.At(margin + 1);
    // after an overflow the column past the margin was typed into; a blank
    // there is gone already (the line editor drops trailing blanks)
    if (overflow != 0 || (past != kLineFeed && past != 0)) {
      LineColumn b = margin;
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

// the empty rows at the bottom after the rows moved up: the lines after the
// last text line shown, or nothing when the END bar is in the window
void RefillBottomRows(TextContext& ed) {
  ScreenRow empty = kTextRows;
  while (empty > 1 && RowAt(ed, empty - 1).line == nullptr) --empty;
  for (ScreenRow r = empty - 1; r >= 1; --r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr || line->Is(RecordKind::StartBar)) continue;
    if (line->Is(RecordKind::EndBar)) return;
    if (!IsTextLine(line)) continue;
    FillRows(ed, empty, kTextRows - empty + 1, PositionAfter(*line));
    return;
  }
}

// the records of the deleted rows row .. row + count - 1 onto the saved
// lines. The rows of one wide line go as one record of its characters (tabs
// without their fill: UNDELE lays it out again) when they fit one; else
// each row is saved by itself and comes back as a line of its own.
void SaveDeletedRows(TextContext& ed, ScreenRow row, int count) {
  SavedLines& saved = ed.saved_lines;
  auto push = [&](LineRecord* record) {
    if (LineRecord* dropped = saved.Push(record)) FreeRecord(ed.text, dropped);
  };
  uint8_t chars[kLineColumns];
  int n = 0;
  bool fits = true;
  int parts = 0;
  for (int i = 0; i < count && fits; ++i) {
    if (!IsTextLine(RowAt(ed, row + i).line)) continue;
    ++parts;
    const LineRecord& part = *RowAt(ed, row + i).line;
    const int end = i + 1 < count ? kLineColumns : part.FieldBytes();
    for (int c = 0; c < end; ++c) {
      const uint8_t b = part.data[c];
      if (b == kLineFeed) break;
      if (b == kTabFill) continue;
      if (n == kLineColumns) {
        fits = false;
        break;
      }
      chars[n++] = b == 0 ? kBlank : b;
    }
  }
  if (parts == 1 || !fits) {
    for (int i = 0; i < count; ++i) {
      if (IsTextLine(RowAt(ed, row + i).line)) push(RowAt(ed, row + i).line);
    }
    return;
  }
  LineRecord* whole = RowAt(ed, row).line;
  whole->data.fill(0);
  std::copy_n(chars, n, whole->data.begin());
  whole->data[n] = kLineFeed;
  whole->length = static_cast<uint8_t>(n + 1);
  for (int i = 1; i < count; ++i) FreeRecord(ed.text, RowAt(ed, row + i).line);
  push(whole);
}

}  // namespace

ScreenRow InputAnchorRow(TextContext& ed) {
  for (ScreenRow r = ed.text.CursorRow; r >= 1; --r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (IsTextLine(line) || (line != nullptr && line->Is(RecordKind::StartBar))) return r;
  }
  return 0;
}

void BeginInputLines(TextContext& ed) { ed.input_lines.Begin(); }

bool OpenInputLine(TextContext& ed) {
  TextContext& s = ed;
  TextState& t = s.text;
  InputLines& in = s.input_lines;
  if (!CommitWindow(ed) || t.buffer.BelowMinimum) {
    ErrorMessage(ed, kBelowMinimumMessage);
    s.session.edit_mode = EditMode::Command;
    return false;
  }
  // a line shown on more than one row gets its new line below the last
  t.CursorRow = ShowWholeLine(ed, t.CursorRow).last;
  const ScreenRow above = t.CursorRow;
  const TextPos position = PositionBelow(ed, above);

  bool open_screen_row = true;
  if (t.CursorRow < kTextRows) {
    ReleaseRows(ed, kTextRows, 1);
    ++t.CursorRow;
    for (ScreenRow r = kTextRows; r > t.CursorRow; --r) RowAt(ed, r) = RowAt(ed, r - 1);
  } else if (!IsTextLine(RowAt(ed, kTextRows).line)) {
    // the END bar gives way to the new line
    ReleaseRows(ed, kTextRows, 1);
    open_screen_row = false;
  } else {
    // the window moves one line on
    ReleaseRows(ed, 1, 1);
    for (ScreenRow r = 1; r < kTextRows; ++r) RowAt(ed, r) = RowAt(ed, r + 1);
  }
  RowAt(ed, t.CursorRow) = Row{};

  // a row was just released, so both pools have a record to give
  LineRecord* line = AllocRecord(ed.text, RecordPoolKind::Line);
  LineRecord* prefix = AllocRecord(ed.text, RecordPoolKind::Prefix);
  if (line == nullptr || prefix == nullptr) {
    FreeRecord(ed.text, line);
    FreeRecord(ed.text, prefix);
    ReleaseRows(ed, 1, kTextRows);
    FillRows(ed, 1, kTextRows, SkipLinesBack(ed.text.buffer, position, t.CursorRow - 1).position);
    DrawRows(ed, 1, kTextRows);
    ErrorMessage(ed, kBelowMinimumMessage);
    s.session.edit_mode = EditMode::Command;
    return false;
  }
  line->flags = Bits(RecordFlag::NewLine);
  line->kind = 0;
  line->capacity = InputCapacity(s.profile);
  line->screen_column = kLineScreenColumn;
  line->attribute = 0;
  line->text_position = position;
  line->stored_length = 0;
  line->length = 1;
  SetPrefix(*prefix, kInsertPrefix, attr::kEmphasis);
  RowAt(ed, t.CursorRow) = Row{line, prefix};
  in.row = t.CursorRow;
  if (!in.any_line) {
    in.any_line = true;
    in.first_line = position;
  }
  in.latest_line = position;

  CopyMask(ed, *line);

  const Profile& profile = s.profile;
  LineColumn column = 1;
  if (profile.LeftMargin() > 0) {
    column = profile.LeftMargin();
  } else if (profile.EditOption(edit_option::kAutoIndent)) {
    column = IndentOf(RowAt(ed, t.CursorRow - 1).line);
  }
  column = std::min<LineColumn>(column, line->capacity - 1);
  t.CursorColumn = column;
  if (in.carry_length > 0) PlaceCarry(ed, *line, column);

  if (!ScrollToCursor(ed)) {
    if (open_screen_row) {
      SetCursor(ed, above, 1);
      OpenRowBelow(ed);
    }
    DrawRows(ed, t.CursorRow, 1);
    RestoreRow25(ed);
  }
  return true;
}

bool FinishInputLine(TextContext& ed, const EditResult& result) {
  TextContext& s = ed;
  TextState& t = s.text;
  InputLines& in = s.input_lines;
  const ScreenRow row = in.row;
  in.row = 0;
  if (row < 1 || row > kTextRows) return false;
  Row& r = RowAt(ed, row);
  if (!IsTextLine(r.line)) return false;
  LineRecord& line = *r.line;
  line.capacity = kLineColumns;
  if (r.prefix != nullptr) SetPrefix(*r.prefix, kOrdinaryPrefix, attr::kBright);

  const bool modified = line.Has(RecordFlag::Modified);
  if (modified && s.session.edit_mode == EditMode::Input) {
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

void DeleteLine(TextContext& ed) {
  TextContext& s = ed;
  TextState& t = s.text;
  LineRecord* line = RowAt(ed, t.CursorRow).line;
  if (line == nullptr || line->Is(RecordKind::Protected)) {
    ShortLowTone(ed);
    return;
  }
  // a line shown on several rows goes as a whole, all of it in the window
  LineRows rows = RowsOfLine(ed, t.CursorRow);
  if (IsTextLine(line) && !line->Has(RecordFlag::NewLine) &&
      (rows.first != rows.last || GoesOn(RowAt(ed, rows.last).line) ||
       LineStartOf(ed.text.buffer, RowAt(ed, rows.first).line->text_position) !=
           RowAt(ed, rows.first).line->text_position)) {
    if (!CommitWindow(ed)) {
      ErrorMessage(ed, kBelowMinimumMessage);
      return;
    }
    rows = ShowWholeLine(ed, t.CursorRow);
  } else {
    rows = {t.CursorRow, t.CursorRow};
  }
  const ScreenRow row = rows.first;
  const int count = rows.last - rows.first + 1;
  line = RowAt(ed, row).line;

  bool keep = false;
  bool short_of_space = false;
  if (IsTextLine(line)) {
    keep = !line->Has(RecordFlag::NewLine);
    uint8_t flags[kTextRows];
    uint8_t lengths[kTextRows];
    for (int i = 0; i < count; ++i) {
      if (!IsTextLine(RowAt(ed, row + i).line)) continue;
      LineRecord& part = *RowAt(ed, row + i).line;
      flags[i] = part.flags;
      lengths[i] = part.length;
      part.Set(RecordFlag::Modified);
      part.Set(RecordFlag::Erased);
      part.length = 0;
      if (const auto hook = ed.text.line_commands.cancel_on) hook(ed, part);
    }
    if (!CommitWindow(ed)) {
      // the rows of one line are stored all or none: each only shrinks
      if (line->Has(RecordFlag::Erased)) {
        // the commit stopped above this row: the line is still in the text
        for (int i = 0; i < count; ++i) {
          if (!IsTextLine(RowAt(ed, row + i).line)) continue;
          LineRecord& part = *RowAt(ed, row + i).line;
          part.flags = flags[i];
          part.length = lengths[i];
        }
        ErrorMessage(ed, kBelowMinimumMessage);
        return;
      }
      short_of_space = true;
    }
  }

  for (int i = 0; i < count; ++i) FreeRecord(ed.text, RowAt(ed, row + i).prefix);
  if (keep) {
    const bool first = s.saved_lines.Empty();
    SaveDeletedRows(ed, row, count);
    if (first) {
      EnableKey(ed, kUndeleKey);
      RestoreRow25(ed);
    }
  } else {
    // a line that never reached the text; the scale line is left alone
    FreeRecord(ed.text, line);
  }
  for (ScreenRow r = row; r <= kTextRows; ++r) {
    RowAt(ed, r) = r + count <= kTextRows ? RowAt(ed, r + count) : Row{};
  }
  RefillBottomRows(ed);

  t.CursorRow = row;
  SetCursor(ed, row, 1);
  if (count == 1) {
    CloseRow(ed);
    DrawRows(ed, row, 1);
    DrawRows(ed, kTextRows - 1, 2);
  } else {
    DrawRows(ed, row, kTextRows - row + 1);
  }
  DiscardTypeAhead(ed);
  if (short_of_space) ErrorMessage(ed, kBelowMinimumMessage);
}

void RecoverLine(TextContext& ed) {
  TextContext& s = ed;
  TextState& t = s.text;
  SavedLines& saved = s.saved_lines;
  if (saved.Empty()) {
    ErrorMessage(ed, kNothingSaved);
    return;
  }
  if (!IsTextLine(RowAt(ed, t.CursorRow).line)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  if (t.buffer.BelowMinimum || !CommitWindow(ed)) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  // the saved line goes in above the whole cursor line
  LineRows rows = RowsOfLine(ed, t.CursorRow);
  const TextPos top = RowAt(ed, rows.first).line->text_position;
  if (LineStartOf(ed.text.buffer, top) != top) rows = ShowWholeLine(ed, t.CursorRow);
  const ScreenRow row = rows.first;
  t.CursorRow = row;
  const TextPos p = RowAt(ed, row).line->text_position;
  ReleaseRows(ed, kTextRows, 1);
  for (ScreenRow r = kTextRows; r > row; --r) RowAt(ed, r) = RowAt(ed, r - 1);
  RowAt(ed, row) = Row{};

  LineRecord* line = saved.Pop();
  line->capacity = kLineColumns;
  line->kind = 0;
  line->text_position = p;
  line->stored_length = 0;
  line->flags = Bits(RecordFlag::NewLine);
  line->screen_column = kLineScreenColumn;
  line->attribute = 0;
  FinishRecord(*line);
  RowAt(ed, row) = Row{line, MakePrefixRecord(ed, *line)};
  // one line into the free space the check above left: this commit stores it
  CommitWindow(ed);
  // laid out again from the text; a line wider than a row goes on below
  if (ReloadRecord(ed, *line) && ContinuesOnNextRow(*line) && row < kTextRows) {
    ReleaseRows(ed, row + 1, kTextRows - row);
    FillRows(ed, row + 1, kTextRows - row, PositionAfter(*line));
  }

  DrawRows(ed, row, kTextRows - row + 1);
  HighlightCurrentRow(ed);
  if (saved.Empty()) {
    DisableKey(ed, kUndeleKey);
    RestoreRow25(ed);
  }
}

void SplitLine(TextContext& ed) {
  TextContext& s = ed;
  TextState& t = s.text;
  TextBuffer& buf = t.buffer;
  if (s.profile.FileOption(file_option::kReadOnly)) {
    ErrorMessage(ed, kReadOnlyMessage);
    return;
  }
  if (!CommitWindow(ed)) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  const ScreenRow row = t.CursorRow;
  const LineRecord* line = RowAt(ed, row).line;
  if (!IsTextLine(line)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  // the data bytes before the cursor column, tab fill not counted
  int before = 0;
  for (LineColumn c = 1; c < t.CursorColumn && c <= kLineColumns; ++c) {
    const uint8_t b = line->At(c);
    if (b == kLineFeed) break;
    if (b != kTabFill) ++before;
  }
  const TextPos start = line->text_position;
  const int q = start + before;
  const int end = start + line->stored_length;
  if (q >= end || q >= buf.text_end || buf.bytes[q] == kLineFeed) {
    ErrorMessage(ed, kCannotSplit);
    return;
  }
  // without the byte of room nothing is changed
  if (!OpenGap(ed.text.buffer, static_cast<TextPos>(q), 1)) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  buf.bytes[q] = kLineFeed;
  buf.TextModified = true;
  ShiftMarks(ed, start, 1);

  // the line refills from its first row (a line wider than a row may start
  // on the row above); the first line of the text from row 1, under the
  // START bar
  const ScreenRow line_row = RowsOfLine(ed, row).first;
  const TextPos from = RowAt(ed, line_row).line->text_position;
  const ScreenRow first = from == kTextStart ? 1 : line_row;
  const int count = kTextRows - first + 1;
  ReleaseRows(ed, first, count);
  FillRows(ed, first, count, from);
  DrawRows(ed, first, count);
}

}  // namespace scrivon
