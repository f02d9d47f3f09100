// A paste is laid out twice over the same pieces: once to count its bytes,
// the lines split and where the pasted text ends, and once, when it fits,
// into a gap of exactly that size. The cursor line's two parts are copied
// out first, so the gap may run over the line's old bytes.
#include "commands/paste.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "commands/commands_context.h"
#include "commands/formatting.h"
#include "commands/line_end_edit.h"
#include "platform/console.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/pasted_text.h"
#include "text/cursor_motion.h"
#include "text/edit_field.h"
#include "text/line_operations.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kRefusedCharacters =
    "Pasted text holds characters NOT accepted here. Request cancelled.\n";

// the cursor line cut at the cursor: the bytes before it (with the blanks
// up to a cursor beyond the line's end) and the bytes from it on. On a bar
// there is no line, and the paste's lines go in whole.
struct CutLine {
  std::array<uint8_t, kRecordDataBytes> left{};
  int left_size = 0;
  std::array<uint8_t, kRecordDataBytes> right{};
  int right_size = 0;
  bool whole_lines = false;
};

// the line ends the paste writes: `real` after each line it ends, `own`
// after the right part (the end the cursor line had), `piece` where a line
// too long goes on in the next (a split for good under plain ends)
struct PasteEnds {
  struct Bytes {
    std::array<uint8_t, kMostLineEndBytes> bytes{};
    uint8_t size = 0;
  };
  Bytes real;
  Bytes own;
  Bytes piece;
  bool pieces = false;  // long lines go on in pieces, with no warning
};

PasteEnds::Bytes EndBytes(const CommandsContext& ed, LineEnd end) {
  PasteEnds::Bytes b;
  b.size = static_cast<uint8_t>(LineEndBytes(end, ed.session.line_marks, b.bytes.data()));
  return b;
}

// the ends of the lines a paste makes where the line at `line` (the cursor
// line, or the line the pasted lines go after) ends with `own`
PasteEnds EndsAt(const CommandsContext& ed, LineEnd real, LineEnd own) {
  PasteEnds ends;
  ends.real = EndBytes(ed, real);
  ends.own = EndBytes(ed, own);
  ends.pieces = ed.session.line_marks != LineMarks::Plain;
  ends.piece = EndBytes(ed, ends.pieces ? LineEnd::Continued : LineEnd::Lf);
  return ends;
}

// what laying out a paste gives; offsets from where the bytes go
struct Layout {
  uint32_t size = 0;
  uint16_t splits = 0;
  uint32_t paste_end = 0;  // just after the last pasted byte
  uint32_t last_line = 0;  // the start of the last line
  bool refused = false;
  bool unkept = false;
};

// the lines of the cut line with the paste between its parts: a line end
// for each line break, one before a character that would make a line
// longer than 254 bytes (a character is never cut), and one after the last
// line. `put` receives each byte with its offset.
template <class Put>
Layout LayOut(const CutLine& cut, const PasteEnds& ends, PastedTextReader& reader, Put put) {
  Layout l;
  int column = 0;
  uint32_t line_start = 0;
  auto line_end = [&](const PasteEnds::Bytes& end) {
    for (int i = 0; i < end.size; ++i) put(l.size++, end.bytes[i]);
    column = 0;
    l.last_line = line_start;
    line_start = l.size;
  };
  auto bytes = [&](const uint8_t* b, int n) {
    if (column + n > kLineColumns) {
      line_end(ends.piece);
      if (!ends.pieces) ++l.splits;
    }
    for (int i = 0; i < n; ++i) put(l.size++, b[i]);
    column += n;
  };
  for (int i = 0; i < cut.left_size; ++i) bytes(&cut.left[i], 1);
  for (PastedPiece p = reader.Next(); p.kind != PastedPiece::Kind::End; p = reader.Next()) {
    if (p.kind == PastedPiece::Kind::Bytes) bytes(p.bytes.data(), p.size);
    if (p.kind == PastedPiece::Kind::LineBreak) line_end(ends.real);
    if (p.kind == PastedPiece::Kind::Refused) l.refused = true;
    if (p.kind == PastedPiece::Kind::Unkept) l.unkept = true;
  }
  l.paste_end = l.size;
  for (int i = 0; i < cut.right_size; ++i) bytes(&cut.right[i], 1);
  if (!cut.whole_lines || column > 0) {
    line_end(ends.own);
  } else {
    // the paste ended with a line break: no empty line after it
    l.last_line = line_start;
  }
  return l;
}

// the pasted text for this text; false (told) when it cannot go in. The
// characters it brings are the text's once it goes in.
bool ReadPaste(CommandsContext& ed, const CutLine& cut, const PasteEnds& ends, Layout& layout,
               TextCharacters& brought) {
  const ConsoleText& text = ed.console.KeyText();
  // an empty paste is nothing to do
  if (text.size == 0 && !text.overflowed) return false;
  if (text.overflowed) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return false;
  }
  PastedTextReader reader(ed, text.View());
  layout = LayOut(cut, ends, reader, [](uint32_t, uint8_t) {});
  if (layout.unkept) {
    ErrorMessage(ed, kUnkeptCharacterMessage);
    return false;
  }
  if (layout.refused) {
    ErrorMessage(ed, kRefusedCharacters);
    return false;
  }
  brought = reader.Characters();
  return true;
}

// writes the laid-out bytes from p; the room is there
void WritePaste(CommandsContext& ed, const CutLine& cut, const PasteEnds& ends, TextPos p,
                uint32_t count) {
  const std::span<uint8_t> dest =
      ed.text.buffer.Overwrite(p, static_cast<uint16_t>(count), ChangeKind::Edit);
  PastedTextReader reader(ed, ed.console.KeyText().View());
  LayOut(cut, ends, reader, [dest, count](uint32_t at, uint8_t b) {
    if (at < count) dest[at] = b;
  });
}

// where the window starts: the START bar, or the first line it shows
TextPos WindowTop(CommandsContext& ed) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr || line == &ed.text.ScaleLine) continue;
    if (line->Is(RecordKind::StartBar)) return kTextStart;
    if (line->Is(RecordKind::EndBar)) return ed.text.buffer.text_end;
    return line->text_position;
  }
  return kTextStart;
}

// the row that shows the line starting at p (the END bar for text end); 0
// if none
ScreenRow RowShowing(CommandsContext& ed, TextPos p) {
  const bool end = p == ed.text.buffer.text_end;
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) continue;
    if (end ? line->Is(RecordKind::EndBar) : (IsTextLine(line) && line->text_position == p)) {
      return r;
    }
  }
  return ScreenRow{0};
}

// every row filled again from the window's old top, or, when the line at p
// then lies below the window, so that it shows on the last rows; its row
ScreenRow RefillShowing(CommandsContext& ed, TextPos top, TextPos p) {
  RefillRows(ed, ScreenRow{1}, top);
  if (const ScreenRow row = RowShowing(ed, p); row != 0) return row;
  // as many lines above it as leave it a row: fewer where lines wider than
  // a row take two or three, or the START bar takes one
  for (int above = TextRows(ed) - 1; above >= 0; --above) {
    RefillRows(ed, ScreenRow{1}, SkipLinesBack(ed.text.buffer, p, above).position);
    if (const ScreenRow row = RowShowing(ed, p); row != 0) return row;
  }
  return ScreenRow{0};
}

// the column of the byte `offset` bytes into a record's text
LineColumn ColumnOfByte(const LineRecord& record, uint32_t offset) {
  uint32_t seen = 0;
  for (LineColumn c{1}; c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kTabFill) continue;
    if (seen == offset || b == kLineFeed || b == 0) return c;
    ++seen;
  }
  return LineColumn{kLineColumns};
}

// the cursor column scrolled into the visible columns; the rows are drawn
// once either way
void ShowCursorColumn(CommandsContext& ed) {
  TextState& t = ed.text;
  const int step = std::max<int>(ed.profile.HzScrollInc(), 1);
  const int before = t.ScrollOffset;
  while (t.CursorColumn < t.ScrollOffset + 1 && t.ScrollOffset > 0) {
    const int was = t.ScrollOffset;
    ScrollLeft(ed, step);
    if (t.ScrollOffset == was) break;
  }
  while (t.CursorColumn > t.ScrollOffset + ed.screen.ScreenWidth - kPrefixColumns &&
         t.ScrollOffset < MaxScrollOffset(ed)) {
    const int was = t.ScrollOffset;
    ScrollRight(ed, step);
    if (t.ScrollOffset == was) break;
  }
  if (t.ScrollOffset == before) DrawRows(ed, ScreenRow{1}, TextRows(ed));
}

// the columns n bytes take in a line that expands its tabs
int Width(const CommandsContext& ed, const uint8_t* bytes, int n) {
  const auto fills = ed.profile.TabFillTable();
  int width = 0;
  for (int i = 0; i < n; ++i) {
    width += (bytes[i] == kTab && width < kLineColumns) ? fills[width] + 1 : 1;
  }
  return width;
}

// the stored line at `start` cut at byte `at` of it, with `pad` blanks
// before the cut
void CutStoredLine(const CommandsContext& ed, TextPos start, int at, int pad, CutLine& cut) {
  const TextBuffer& buf = ed.text.buffer;
  const TextPos lf = LineFeedOf(buf, start);
  const int end = lf + 1 - static_cast<int>(LineEndAt(buf.View(), start, lf).size);
  const int cut_at = std::min(start + at, end);
  for (int q = start; q < cut_at; ++q) cut.left[cut.left_size++] = buf.At(q);
  for (int i = 0; i < pad && cut.left_size < kLineColumns; ++i) cut.left[cut.left_size++] = kBlank;
  for (int q = cut_at; q < end; ++q) cut.right[cut.right_size++] = buf.At(q);
}

// the record's bytes before the cursor column (tab fill passed over) and
// the blanks a column beyond its end stands for
struct RecordCut {
  int before = 0;
  int pad = 0;
};
RecordCut CutAt(const LineRecord& record, LineColumn column) {
  RecordCut cut;
  LineColumn c{1};
  for (; c < column && c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kLineFeed || b == 0) break;
    if (b != kTabFill) ++cut.before;
  }
  if (c < column) cut.pad = column - c;
  return cut;
}

// the record cut at the cursor column
CutLine CutRecord(const LineRecord& record, LineColumn column) {
  CutLine cut;
  const RecordCut at = CutAt(record, column);
  for (LineColumn c{1}; c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kLineFeed || b == 0) break;
    if (b == kTabFill) continue;
    if (cut.left_size < at.before) {
      cut.left[cut.left_size++] = b;
    } else {
      cut.right[cut.right_size++] = b;
    }
  }
  for (int i = 0; i < at.pad && cut.left_size < kLineColumns; ++i) {
    cut.left[cut.left_size++] = kBlank;
  }
  return cut;
}

// the ends of a paste into the cursor line at `start`, or of whole lines
// that go in at line start `start` (after the line above, or before the
// first line, which then gives its end)
PasteEnds PasteEndsAt(const CommandsContext& ed, bool whole_lines, TextPos start) {
  if (!whole_lines) {
    return EndsAt(ed, EndForLeftPart(ed, start), EndOfLine(ed, start));
  }
  const LineEnd end = EndForLineAt(ed, start);
  return EndsAt(ed, end, end);
}

}  // namespace

void KeyPasteText(CommandsContext& ed) {
  TextState& t = ed.text;
  TextBuffer& buf = t.buffer;
  if (ReadOnlyRefused(ed)) return;
  if (!CommitWindow(ed) || buf.BelowMinimum) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  // the column ruler gives way, as it does for MERGE
  if (RowAt(ed, t.CursorRow).line == &t.ScaleLine) DeleteLine(ed);
  const LineRecord* line = RowAt(ed, t.CursorRow).line;
  CutLine cut;
  TextPos start = kTextStart;
  uint16_t old_size = 0;
  if (line != nullptr && line->Is(RecordKind::StartBar)) {
    cut.whole_lines = true;
  } else if (line != nullptr && line->Is(RecordKind::EndBar)) {
    cut.whole_lines = true;
    start = buf.text_end;
  } else if (IsTextLine(line)) {
    start = line->text_position;
    old_size = line->stored_length;
    const RecordCut at = CutAt(*line, t.CursorColumn);
    CutStoredLine(ed, start, at.before, at.pad, cut);
  } else {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  const PasteEnds ends = PasteEndsAt(ed, cut.whole_lines, start);

  Layout layout;
  TextCharacters brought;
  if (!ReadPaste(ed, cut, ends, layout, brought)) return;
  const uint32_t growth = layout.size - old_size;
  if (growth >= buf.free_space) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return;
  }
  TakeCharacters(ed, brought);
  // a continued line above the pasted lines ends first (its end never grows)
  if (cut.whole_lines) start = static_cast<TextPos>(start + EndLineAbove(ed, start));
  if (cut.whole_lines && start == kTextStart) EndOutputLine(ed, RealLineEnd(ed, kTextStart));
  const TextPos top = WindowTop(ed);
  OpenGap(buf, static_cast<TextPos>(start + old_size), static_cast<uint16_t>(growth),
          ChangeKind::Edit);
  WritePaste(ed, cut, ends, start, layout.size);
  TakeTextChange(ed, {start, old_size, static_cast<uint16_t>(layout.size), cut.whole_lines});

  TextPos cursor = static_cast<TextPos>(start + layout.paste_end);
  if (ed.profile.EditOption(edit_option::kAutoFormat) && AskYesNo(ed, kReformatMergedQuestion) &&
      layout.size > 0) {
    const TextPos first = LineStartOf(buf, start);
    const TextPos last = static_cast<TextPos>(start + layout.size - 1);
    FormatRange(ed, first, last, FormatKind::FormatMode);
    cursor = std::min(cursor, buf.text_end);
  }
  const TextPos cursor_line = LineStartOf(buf, cursor);
  const ScreenRow row = RefillShowing(ed, top, cursor_line);
  t.CursorRow = row == 0 ? ScreenRow{1} : row;
  const LineRecord* shown = RowAt(ed, t.CursorRow).line;
  t.CursorColumn = IsTextLine(shown)
                       ? ColumnOfByte(*shown, static_cast<uint32_t>(cursor - cursor_line))
                       : LineColumn{1};
  ShowCursorColumn(ed);
  WarnSplitLines(ed, layout.splits);
}

KeyResult KeyPasteInput(CommandsContext& ed) {
  TextState& t = ed.text;
  TextBuffer& buf = t.buffer;
  InputLines& in = ed.input_lines;
  if (in.row < 1 || in.row > TextRows(ed) || !IsTextLine(RowAt(ed, in.row).line))
    return KeyResult::EditLineAgain;
  const Row input = RowAt(ed, in.row);
  LineRecord& record = *input.line;

  // the line being typed is the cursor line; it is not in the text yet
  const CutLine cut = CutRecord(record, t.CursorColumn);

  // the pasted lines take the end of the line the input line follows
  TextPos position = record.text_position;
  const PasteEnds ends = PasteEndsAt(ed, true, position);

  Layout layout;
  TextCharacters brought;
  if (!ReadPaste(ed, cut, ends, layout, brought)) return KeyResult::EditLineAgain;
  // the line stays the input line, and is stored later: it counts too
  if (layout.size >= buf.free_space) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return KeyResult::EditLineAgain;
  }
  TakeCharacters(ed, brought);
  position = static_cast<TextPos>(position + EndLineAbove(ed, position));
  if (position == kTextStart) EndOutputLine(ed, RealLineEnd(ed, kTextStart));
  const TextPos top = WindowTop(ed);
  RowAt(ed, in.row) = Row{};
  ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
  OpenGap(buf, position, static_cast<uint16_t>(layout.size), ChangeKind::Edit);
  WritePaste(ed, cut, ends, position, layout.size);

  // the last line goes back out of the text into the input line when the
  // pasted text ends in it and it fits the line's columns; otherwise it
  // stays in the text, and the input line after it starts empty
  const uint8_t* last = buf.Data() + position + layout.last_line;
  const int last_size = static_cast<int>(layout.size - ends.own.size - layout.last_line);
  // within the Right Margin, so that Enter on it wraps nothing
  const int margin = ed.profile.RightMargin();
  const int columns = margin > 0 ? std::min(margin, record.capacity - 1) : record.capacity - 1;
  const bool keep = layout.paste_end >= layout.last_line && Width(ed, last, last_size) <= columns;
  record.data.fill(0);
  uint32_t stored = layout.size;
  if (keep) {
    std::copy_n(last, last_size, record.data.begin());
    stored = layout.last_line;
    CloseGap(buf, static_cast<TextPos>(position + layout.size),
             static_cast<uint16_t>(layout.size - stored), ChangeKind::Edit);
  }
  TakeTextChange(ed, {position, 0, static_cast<uint16_t>(stored), true});
  record.text_position = static_cast<TextPos>(position + stored);
  record.flags = Bits(RecordFlag::NewLine);
  if (keep && last_size > 0) record.Set(RecordFlag::Modified);
  RelayoutRecord(ed, record);
  FinishRecord(record);
  in.latest_line = record.text_position;

  ScreenRow row = RefillShowing(ed, top, record.text_position);
  if (row == 0) row = ScreenRow{TextRows(ed)};
  ReleaseRows(ed, ScreenRow{TextRows(ed)}, 1);
  for (ScreenRow r{TextRows(ed)}; r > row; --r) RowAt(ed, r) = RowAt(ed, r - 1);
  RowAt(ed, row) = input;
  in.row = row;
  t.CursorRow = row;
  t.CursorColumn = keep ? ColumnOfByte(record, layout.paste_end - layout.last_line) : LineColumn{1};
  ShowCursorColumn(ed);
  WarnSplitLines(ed, layout.splits);
  return KeyResult::EditLineAgain;
}

}  // namespace scrivon
