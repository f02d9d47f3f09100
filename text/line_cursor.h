// Where a field shows on its row, and the cursor moves inside it: the
// visible columns, tab fill that the cursor passes over, and the edges at
// which line editing hands the key back to its caller.
#pragma once

#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

struct TextContext;

// first visible column: ScrollOffset + 1, or 1 for a field that does not
// scroll
LineColumn FirstVisibleColumn(const TextContext& ed, const LineRecord& record);
// last visible column. A scrolled field's edge is the screen's, whatever its
// capacity; a fixed field ends at its last column or the screen's edge.
LineColumn LastVisibleColumn(const TextContext& ed, const LineRecord& record);
// the screen column (from 1) that shows line column `column` of the record
int FieldScreenColumn(const TextContext& ed, const LineRecord& record, LineColumn column);

// tabs are expanded with fill (not a plain field)
inline bool ExpandsTabs(const LineRecord& record) { return !record.Is(RecordKind::Plain); }
// a letter or digit: what words are made of
bool IsWordByte(uint8_t b);
// blank, NUL, tab, tab fill or line feed
bool IsBlankLike(uint8_t b);
// the column of the byte `offset` bytes into the record's stored text, tab
// fill passed over; no further than its line feed
LineColumn ColumnInRecord(const LineRecord& record, int offset);

enum class MoveOutcome : uint8_t {
  Moved,     // the cursor is at `column` (possibly where it was)
  Refused,   // the short low tone; the cursor stays
  EndLeft,   // line editing ends with KeyLeft at `column`
  EndRight,  // line editing ends with KeyRight at `column`
};

struct CursorMove {
  MoveOutcome outcome = MoveOutcome::Moved;
  LineColumn column{1};
};

CursorMove MoveLeft(const TextContext& ed, const LineRecord& record, LineColumn column);
CursorMove MoveRight(const TextContext& ed, const LineRecord& record, LineColumn column);
CursorMove MoveHome(const TextContext& ed, const LineRecord& record, LineColumn column);
CursorMove MoveCtrlHome(const TextContext& ed, const LineRecord& record, LineColumn column);
CursorMove MoveWordLeft(const TextContext& ed, const LineRecord& record, LineColumn column);
CursorMove MoveWordRight(const TextContext& ed, const LineRecord& record, LineColumn column);

// the column where editing starts: inside the visible columns and off tab
// fill (forward at the left edge, else back onto the tab)
LineColumn EntryColumn(const TextContext& ed, const LineRecord& record, LineColumn column);

}  // namespace scrivon
