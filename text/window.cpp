#include "text/window.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <span>

#include "screen/attributes.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/program_calls.h"
#include "screen/text_bars.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/undo.h"

namespace scrivon {

namespace {

constexpr uint8_t kLineScreenColumn = 9;
constexpr uint8_t kDoubleBar = 0xBA;
constexpr uint8_t kContinuedMark = 0xAF;  // >>

LineRecord StaticRecord(uint8_t kind, uint8_t capacity, uint8_t screen_column, uint8_t attribute) {
  LineRecord r;
  r.kind = kind;
  r.capacity = capacity;
  r.screen_column = screen_column;
  r.attribute = attribute;
  r.next = kNoRecord;
  return r;
}

// a line of only blanks, tabs and tags (0x18 up to the next 0x19, or to the
// line's end) with at least one tag byte; next_line is set to the start of
// the following line
bool TagOnlyLine(const TextBuffer& buf, size_t at, size_t& next_line) {
  bool in_tag = false;
  bool any_tag = false;
  bool only = true;
  for (; at < buf.text_end && buf.At(at) != kLineFeed; ++at) {
    const uint8_t b = buf.At(at);
    if (in_tag) {
      if (b == kTagClose) in_tag = false;
    } else if (b == kTagOpen) {
      in_tag = any_tag = true;
    } else if (b != kBlank && b != kTab && !IsLineEndMark(b)) {
      // (a line's end marks are no characters of it)
      only = false;
    }
  }
  next_line = std::min<size_t>(at + 1, buf.text_end);
  return only && any_tag;
}

// the line's end that begins at `at` (its marks or its line feed), when it
// lies whole before `end`: the end, and where the next line starts
struct EndRead {
  bool found = false;
  LineEnd end = LineEnd::Lf;
  size_t next = 0;
};
EndRead ReadEnd(const TextBuffer& buf, size_t line_start, size_t at, size_t end, bool marks) {
  size_t lf = at;
  while (marks && lf < end && lf < at + kMostLineEndBytes && IsLineEndMark(buf.At(lf))) ++lf;
  if (lf >= end || buf.At(lf) != kLineFeed) return {};
  return {true, marks ? LineEndAt(buf.View(), line_start, lf).end : LineEnd::Lf, lf + 1};
}

// fills record from the line at p: each tab followed by its fill, stopping at
// the line's end or after the last column, and at `end` (text end, or the
// end of the bytes a record holds). The end's marks stay out of the data:
// the data field shows a line feed for any end, and the record keeps which.
void ReadLineInto(const TextContext& ed, LineRecord& record, TextPos p, size_t end) {
  const TextState& text = ed.text;
  const TextBuffer& buf = text.buffer;
  auto& d = record.data;
  d.fill(0);
  int column = 0;
  int chars = 0;
  size_t at = p;
  EndRead line_end;
  // under plain ends the line feed alone ends a line
  const bool marks = ed.session.line_marks != LineMarks::Plain;
  while (column < kLineColumns && at < end) {
    const uint8_t b = buf.At(at);
    if (b == kLineFeed || (marks && IsLineEndMark(b))) {
      line_end = ReadEnd(buf, p, at, end, marks);
      if (line_end.found) d[column] = kLineFeed;
      break;
    }
    ++at;
    ++chars;
    d[column++] = b;
    if (b == kTab) {
      const int fill = std::min<int>(ed.profile.TabFillTable()[column - 1], kLineColumns - column);
      std::memset(d.data() + column, kTabFill, fill);
      column += fill;
    }
  }
  // a line of exactly 254 columns keeps its line feed in the extra byte
  if (!line_end.found && column == kLineColumns && at < end) {
    line_end = ReadEnd(buf, p, at, end, marks);
    if (line_end.found) d[kLineColumns] = kLineFeed;
  }
  if (line_end.found) at = line_end.next;
  record.flags = 0;
  record.text_position = p;
  record.stored_length = static_cast<uint16_t>(at - p);
  record.length = static_cast<uint8_t>(chars + (line_end.found ? 1 : 0));
  record.end = line_end.end;
}

bool BlankLike(uint8_t b) {
  return b == kBlank || b == 0 || b == kTab || b == kTabFill || b == kLineFeed;
}

bool IsStoredCut(const LineRecord& record) {
  return !record.Has(RecordFlag::Modified) && !record.Has(RecordFlag::NewLine) &&
         IsCutRecord(record);
}

// bytes the record takes in the buffer once stored; what StoreLine writes
int StoredSize(const TextContext& ed, const LineRecord& record) {
  if (record.Has(RecordFlag::Erased)) return 0;
  if (IsStoredCut(record)) return record.length;
  uint8_t end[kMostLineEndBytes];
  return std::max<int>(record.length, 1) - 1 +
         static_cast<int>(LineEndBytes(record.end, ed.session.line_marks, end));
}

}  // namespace

TextState::TextState() {
  ResetRecordPools(*this);
  constexpr uint8_t kStatic = Bits(RecordKind::Static);
  constexpr uint8_t kFixed = Bits(RecordKind::Fixed);
  constexpr uint8_t kBar = kStatic | Bits(RecordKind::Protected) | kFixed;
  StartOfTextBar = StaticRecord(kBar | Bits(RecordKind::StartBar), 0, kLineScreenColumn, 0);
  std::copy(kStartOfTextBarTemplate.begin(), kStartOfTextBarTemplate.end(),
            StartOfTextBar.data.begin());
  EndOfTextBar = StaticRecord(kBar | Bits(RecordKind::EndBar), 0, kLineScreenColumn, 0);
  std::copy(kEndOfTextBarTemplate.begin(), kEndOfTextBarTemplate.end(), EndOfTextBar.data.begin());
  ScaleLine = StaticRecord(kStatic, 255, kLineScreenColumn, 0);
  std::copy(kColumnRuler.begin(), kColumnRuler.end(), ScaleLine.data.begin());
  ScaleLine.data[kLineColumns] = kLineFeed;
  bar_field = StaticRecord(kFixed, 2, kLineScreenColumn, 1);
  command_field =
      StaticRecord(kFixed | Bits(RecordKind::MacrosInPlain) | Bits(RecordKind::Plain), 70, 10, 1);
}

Row& RowAt(TextContext& ed, ScreenRow row) {
  assert(row >= 1 && row <= TextRows(ed));
  return ed.text.RowTable[row.value() - 1];
}

std::span<Row> ShownRows(TextContext& ed) {
  return {ed.text.RowTable.data(), static_cast<size_t>(TextRows(ed))};
}

LoadResult LoadLine(TextContext& ed, TextPos p) {
  TextState& text = ed.text;
  size_t at = p;
  if (ed.session.ViewDisplay != 0) {
    size_t next_line = at;
    while (at < text.buffer.text_end && TagOnlyLine(text.buffer, at, next_line)) at = next_line;
  }
  if (at >= text.buffer.text_end) return {LoadStatus::EndReached, nullptr};
  LineRecord* record = AllocRecord(ed.text, RecordPoolKind::Line);
  if (record == nullptr) return {LoadStatus::PoolEmpty, nullptr};
  record->screen_column = kLineScreenColumn;
  record->attribute = attr::kNormal;
  record->kind = 0;
  ReadLineInto(ed, *record, static_cast<TextPos>(at), text.buffer.text_end);
  return {LoadStatus::Loaded, record};
}

bool ReloadRecord(TextContext& ed, LineRecord& record) {
  if (record.IsStatic() || record.Has(RecordFlag::NewLine) ||
      record.text_position >= ed.text.buffer.text_end) {
    return false;
  }
  // the bytes the record holds, and no more: the first part of a wide line
  // whose second row was emptied stays the first part, though its last
  // column is now followed by the line feed
  const TextBuffer& buf = ed.text.buffer;
  const size_t end =
      record.stored_length == 0
          ? buf.text_end
          : std::min<size_t>(buf.text_end, record.text_position + record.stored_length);
  ReadLineInto(ed, record, record.text_position, end);
  return true;
}

bool ContinuesOnNextRow(const LineRecord& record) {
  return !record.IsStatic() && IsStoredCut(record);
}

bool IsCutRecord(const LineRecord& record) {
  const auto end = record.data.begin() + record.FieldBytes();
  return std::find(record.data.begin(), end, kLineFeed) == end;
}

void FinishRecord(LineRecord& record) {
  if (record.Has(RecordFlag::Erased)) {
    record.length = 1;
    return;
  }
  auto& d = record.data;
  int last = record.FieldBytes() - 1;
  // a continued piece's trailing blanks and tabs are text: the line goes on
  // after them
  if (record.end == LineEnd::Continued) {
    while (last >= 0 && (d[last] == 0 || d[last] == kLineFeed)) d[last--] = 0;
  } else {
    while (last >= 0 && BlankLike(d[last])) d[last--] = 0;
  }
  // the line feed goes just after the last character, at most after column
  // 254, so that a length always fits its byte
  const int line_feed = std::min({last + 1, record.FieldBytes() - 1, kLineColumns});
  d[line_feed] = kLineFeed;
  int count = 0;
  for (int i = 0; i < line_feed; ++i) {
    if (d[i] == kTabFill) continue;
    if (d[i] == 0 || d[i] == kLineFeed) d[i] = kBlank;
    ++count;
  }
  record.length = static_cast<uint8_t>(count + 1);
}

TextPos StoreLine(TextContext& ed, const LineRecord& record, TextPos p) {
  // an unchanged cut record is only the first part of its line: no line
  // end, so the text line stays whole
  const bool cut = IsStoredCut(record);
  const int size = StoredSize(ed, record);
  const int chars = cut ? size : std::max<int>(record.length, 1) - 1;
  const std::span<uint8_t> out =
      ed.text.buffer.Overwrite(p, static_cast<uint16_t>(size), ChangeKind::Edit);
  int written = 0;
  for (int i = 0; i < kRecordDataBytes && written < chars; ++i) {
    const uint8_t b = record.data[i];
    if (b == kTabFill) continue;
    out[written++] = (b == 0 || b == kLineFeed) ? kBlank : b;
  }
  while (written < chars) out[written++] = kBlank;
  if (!cut) {
    written +=
        static_cast<int>(LineEndBytes(record.end, ed.session.line_marks, out.data() + written));
  }
  return static_cast<TextPos>(p + written);
}

std::string_view PendingCommandText(TextContext& ed, const LineRecord& line) {
  return ed.program != nullptr ? ed.program->PendingText(line) : std::string_view{};
}

void SetOrdinaryPrefix(LineRecord& prefix, const LineRecord* line) {
  std::fill(prefix.data.begin(), prefix.data.end(), 0);
  std::fill_n(prefix.data.begin(), kPrefixColumns - 1, '.');
  // a screen glyph, drawn as itself: never a byte of the text's table
  if (IsTextLine(line) && line->end == LineEnd::Continued) {
    prefix.data[kPrefixColumns - 2] = kContinuedMark;
  }
  prefix.data[kPrefixColumns - 1] = kDoubleBar;
}

LineRecord* MakePrefixRecord(TextContext& ed, const LineRecord& line) {
  LineRecord* prefix = AllocRecord(ed.text, RecordPoolKind::Prefix);
  if (prefix == nullptr) return nullptr;
  prefix->kind = Bits(RecordKind::Fixed) | Bits(RecordKind::Plain);
  prefix->screen_column = 1;
  prefix->attribute = attr::kNormal;
  prefix->length = 0;
  SetOrdinaryPrefix(*prefix, &line);
  const std::string_view pending = PendingCommandText(ed, line);
  if (!pending.empty()) {
    std::fill_n(prefix->data.begin(), kPrefixColumns, 0);
    std::copy_n(pending.begin(), std::min<size_t>(pending.size(), kPrefixColumns),
                prefix->data.begin());
    prefix->attribute = attr::kEmphasis;
  }
  return prefix;
}

bool FillRows(TextContext& ed, ScreenRow first, int count, TextPos p) {
  TextState& text = ed.text;
  const ScreenRow last = std::min(first + count - 1, ScreenRow{TextRows(ed)});
  bool ok = true;
  bool ended = false;
  TextPos at = p;
  for (ScreenRow r = std::max(first, ScreenRow{1}); r <= last; ++r) {
    Row& row = RowAt(ed, r);
    assert(row.line == nullptr && row.prefix == nullptr && "FillRows over a filled row");
    row = Row{};
    if (ended || !ok) continue;
    LineRecord* line = nullptr;
    if (r == first && p == kTextStart) {
      line = &text.StartOfTextBar;
    } else {
      const LoadResult loaded = LoadLine(ed, at);
      if (loaded.status == LoadStatus::PoolEmpty) {
        ok = false;
        continue;
      }
      if (loaded.status == LoadStatus::EndReached) {
        line = &text.EndOfTextBar;
        ended = true;
      } else {
        line = loaded.record;
        at = static_cast<TextPos>(line->text_position + line->stored_length);
      }
    }
    row.line = line;
    row.prefix = MakePrefixRecord(ed, *line);
    if (row.prefix == nullptr) ok = false;
  }
  return ok;
}

void ReleaseRows(TextContext& ed, ScreenRow first, int count) {
  const ScreenRow last = std::min(first + count - 1, ScreenRow{TextRows(ed)});
  for (ScreenRow r = std::max(first, ScreenRow{1}); r <= last; ++r) {
    Row& row = RowAt(ed, r);
    FreeRecord(ed.text, row.line);
    FreeRecord(ed.text, row.prefix);
    row = Row{};
  }
}

void RefillRows(TextContext& ed, ScreenRow first, TextPos p) {
  const int count = TextRows(ed) - first.value() + 1;
  ReleaseRows(ed, first, count);
  FillRows(ed, first, count, p);
}

bool CommitOrRefuse(TextContext& ed) {
  if (CommitWindow(ed)) return true;
  ErrorMessage(ed, kBelowMinimumMessage);
  return false;
}

namespace {

bool RowChanged(const TextState& text, int r) {
  const LineRecord* line = text.RowTable[r].line;
  return IsTextLine(line) && line->IsChanged();
}

// how far down from row `first` a commit goes: the last changed row whose
// growth, with that of the rows above it, fits the free space
struct CommitReach {
  int limit = -1;  // row index, -1 when not even the first fits
  int last_changed = -1;
  int total = 0;  // the growth of the text down to limit
  int end = 0;    // where the text of the limit row ended before
};

CommitReach ReachOfCommit(TextContext& ed, int first) {
  TextState& text = ed.text;
  CommitReach reach;
  int total = 0;
  for (int r = first; r < TextRows(ed); ++r) {
    if (!RowChanged(text, r)) continue;
    LineRecord& record = *text.RowTable[r].line;
    if (!record.Has(RecordFlag::Erased)) FinishRecord(record);
    total += StoredSize(ed, record) - record.stored_length;
    reach.last_changed = r;
    if (total <= text.buffer.free_space) {
      reach.limit = r;
      reach.total = total;
      reach.end = record.text_position + record.stored_length;
    }
  }
  return reach;
}

// each line reports where it now starts, so that a mark on a line is moved
// only by the changes above it
void ReportCommittedLines(TextContext& ed, int first, int limit) {
  int shift = 0;
  for (int r = first; r <= limit; ++r) {
    if (!RowChanged(ed.text, r)) continue;
    const LineRecord& record = *ed.text.RowTable[r].line;
    const auto stored = static_cast<uint16_t>(StoredSize(ed, record));
    // a new line goes in before the line at its position, which moves too
    TakeTextChange(ed, {static_cast<TextPos>(record.text_position + shift), record.stored_length,
                        stored, record.stored_length == 0});
    shift += stored - record.stored_length;
  }
}

// the rows from first to limit written into the gap made for them; every
// line rewritten, where it was and where it is, for the undo steps. Returns
// where the last one ends.
TextPos StoreRows(TextContext& ed, int first, int limit, std::span<LineChange> lines,
                  int& line_count) {
  auto& rows = ed.text.RowTable;
  TextPos write = rows[first].line->text_position;
  for (int r = first; r <= limit; ++r) {
    LineRecord* record = rows[r].line;
    if (!IsTextLine(record)) continue;
    LineChange& line = lines[line_count++];
    line.old_position = record->text_position;
    line.old_length = record->stored_length;
    line.new_position = write;
    if (record->Has(RecordFlag::Erased)) {
      record->flags = 0;
      continue;
    }
    const TextPos after = StoreLine(ed, *record, write);
    record->text_position = write;
    record->stored_length = static_cast<uint16_t>(after - write);
    record->flags = 0;
    line.new_length = record->stored_length;
    write = after;
  }
  return write;
}

}  // namespace

bool ChangesFit(TextContext& ed, int extra) {
  int first = 0;
  while (first < TextRows(ed) && !RowChanged(ed.text, first)) ++first;
  if (first == TextRows(ed)) return extra <= ed.text.buffer.free_space;
  const CommitReach reach = ReachOfCommit(ed, first);
  return reach.limit == reach.last_changed && reach.total + extra <= ed.text.buffer.free_space;
}

bool CommitWindow(TextContext& ed) {
  TextState& text = ed.text;
  int first = 0;
  while (first < TextRows(ed) && !RowChanged(text, first)) ++first;
  if (first == TextRows(ed)) return true;
  // what changed by other routes since the last step is a step of its own
  CloseUndoStep(ed);

  const CommitReach reach = ReachOfCommit(ed, first);
  if (reach.limit < 0) return false;
  // the growth down to the limit fits the free space, so the gap is always
  // made
  if (reach.total > 0) {
    if (!OpenGap(text.buffer, static_cast<TextPos>(reach.end), static_cast<uint16_t>(reach.total),
                 ChangeKind::Edit)) {
      return false;
    }
  } else if (reach.total < 0) {
    CloseGap(text.buffer, static_cast<TextPos>(reach.end), static_cast<uint16_t>(-reach.total),
             ChangeKind::Edit);
  }
  ReportCommittedLines(ed, first, reach.limit);

  std::array<LineChange, kMaxTextRows> lines;
  int line_count = 0;
  [[maybe_unused]] const TextPos write = StoreRows(ed, first, reach.limit, lines, line_count);
  assert(write == reach.end + reach.total);
  // the lines below moved with the gap
  for (int r = reach.limit + 1; r < TextRows(ed); ++r) {
    LineRecord* record = text.RowTable[r].line;
    if (IsTextLine(record)) {
      record->text_position = static_cast<TextPos>(record->text_position + reach.total);
    }
  }
  // a commit of changed rows is a change of the text, whatever bytes it wrote
  text.buffer.SetTextModified(true);
  RecordLineSteps(ed, {lines.data(), static_cast<size_t>(line_count)});
  return reach.limit == reach.last_changed;
}

void TakeTextChange(TextContext& ed, const TextChange& change) {
  if (change.delta() == 0) return;
  PositionMark& mark = ed.text.position_mark;
  if (mark.row != 0) mark.position = change.Moved(mark.position);
  if (ed.program != nullptr) ed.program->LinesShifted(change);
}

void ResetWindow(TextContext& ed) {
  TextState& text = ed.text;
  ResetRecordPools(text);
  text.RowTable = {};
  text.CursorRow = ScreenRow{1};
  text.CursorColumn = LineColumn{1};
  text.ScrollOffset = 0;
}

}  // namespace scrivon
