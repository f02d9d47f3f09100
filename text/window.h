// The window over the text: loading lines into records, storing them back,
// the row table, and the commit of every changed row in one pass.
#pragma once

#include <span>
#include <string_view>

#include "text/line_record.h"
#include "text/text_buffer.h"

namespace scrivon {

struct TextContext;
struct Row;

// the column ruler of the scale line (254 columns)
inline constexpr std::string_view kColumnRuler =
    "----+---010---+---020---+---030---+---040---+---050---+---060---+---070---+---080"
    "---+---090---+---100---+---110---+---120---+---130---+---140---+---150---+---160"
    "---+---170---+---180---+---190---+---200---+---210---+---220---+---230---+---240"
    "---+---250---";
static_assert(kColumnRuler.size() == kLineColumns);

enum class LoadStatus : uint8_t { Loaded, EndReached, PoolEmpty };
struct LoadResult {
  LoadStatus status = LoadStatus::EndReached;
  LineRecord* record = nullptr;  // set when Loaded
};

// row 1 to TextRows of the row table
Row& RowAt(TextContext& ed, ScreenRow row);
// the rows of the row table the screen shows (the rest stay empty)
std::span<Row> ShownRows(TextContext& ed);

// a record for the line at line start p (in VIEW mode lines of only blanks,
// tabs and tags are passed over); EndReached at text end
LoadResult LoadLine(TextContext& ed, TextPos p);
// reads the bytes the record holds in the text again (from its text
// position, its stored length), dropping every change not yet committed;
// false (nothing done) for a line not in the text
bool ReloadRecord(TextContext& ed, LineRecord& record);
// a record that filled every column before its line ended
bool IsCutRecord(const LineRecord& record);
// an unchanged cut record: its line goes on in the record of the next row,
// and the two are one line of the text
bool ContinuesOnNextRow(const LineRecord& record);

// normalises an edited record: trailing blanks and tabs dropped, a line feed
// after the last character, stray NULs as blanks, length set
void FinishRecord(LineRecord& record);
// writes the record's characters (tab fill dropped) and a line feed at p, or
// for an unchanged cut record exactly its bytes; the caller made room.
// Returns the position after it.
TextPos StoreLine(TextContext& ed, const LineRecord& record, TextPos p);

// the prefix field of a line with no pending line command: its dots, the
// last of them a >> when the line is continued on the next line, and the
// double bar
void SetOrdinaryPrefix(LineRecord& prefix, const LineRecord* line);
// a prefix record for a row holding line; nullptr when the pool is empty
LineRecord* MakePrefixRecord(TextContext& ed, const LineRecord& line);
// the pending line command typed beside line, as it was typed; empty when
// none. The line-command collector answers this.
std::string_view PendingCommandText(TextContext& ed, const LineRecord& line);

// loads consecutive lines from p into rows first .. first + count - 1, with
// the START bar when p is text start, the END bar after the last line and
// empty rows below it; every filled row gets a prefix. The rows must be
// empty. False when a pool ran out (the rows from there stay empty).
bool FillRows(TextContext& ed, ScreenRow first, int count, TextPos p);
// frees the records of rows first .. first + count - 1 and empties them
void ReleaseRows(TextContext& ed, ScreenRow first, int count);
// rows `first` to 24 released and filled again from line start p (not
// drawn)
void RefillRows(TextContext& ed, ScreenRow first, TextPos p);

// stores every changed row in one pass. When the growth does not fit in the
// free space, the rows are stored only down to the last changed row that
// still fits; the rows below it keep their changes and flags, the text and
// every record stay consistent, and the result is false: the caller shows
// "Text buffer free space BELOW MINIMUM. NO MORE changes." and stops (it
// must not release or refill the rows, or their changes are lost).
bool CommitWindow(TextContext& ed);
// whether every changed row, and `extra` bytes more, would fit the free
// space if the window were committed now
bool ChangesFit(TextContext& ed, int extra);
// CommitWindow; when the changes do not fit, false after that message
bool CommitOrRefuse(TextContext& ed);
// the one place a change of the text's lines reaches what names a line by
// its position: the position mark, and (through the program above) the
// pending line commands
void TakeTextChange(TextContext& ed, const TextChange& change);

// at the start of each edit session: pools rebuilt, rows empty, window at
// row 1, column 1, not scrolled
void ResetWindow(TextContext& ed);

}  // namespace scrivon
