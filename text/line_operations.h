// Whole-line operations on the window and the text: DELETE of the cursor
// line into the saved lines, UNDELE, SPLIT at the cursor, and the rows that
// show one line of the text.
#pragma once

#include <span>

#include "text/line_record.h"

namespace scrivon {

struct TextContext;

// the screen column a line record begins in
inline constexpr uint8_t kLineScreenColumn = 9;

// the rows that show one line of the text: more than one for a line whose
// tabs widen it past the last column
struct LineRows {
  ScreenRow first{0};
  ScreenRow last{0};
};

// where the next row's record starts in the text: after the line, or after
// the first part of a line that goes on in the next row
TextPos PositionAfter(const LineRecord& line);

// the rows of the line on `row`, all of them in the window: a line that
// goes on below the last text row moves up with the window until its last
// row is the last text row; one that begins above row 1 is shown from its start on row 1 (the
// window filled again). The window must be committed.
LineRows ShowWholeLine(TextContext& ed, ScreenRow row);

// removes the cursor line from the window and the text and keeps its
// record for UNDELE; the short low tone on a bar or an empty row
void DeleteLine(TextContext& ed);
// puts the newest saved line back above the cursor line
void RecoverLine(TextContext& ed);
// the text from the cursor column on becomes a new line below
void SplitLine(TextContext& ed);

// the characters go in at the front of the piece at line start p (the
// next piece of a continued line); what a piece then holds past its 254
// characters goes on to the front of the piece after it, and past the
// line's last piece into a new piece that takes the line's end. The caller
// made sure of the room (the characters and one end more).
void PushIntoPieces(TextContext& ed, TextPos p, std::span<const uint8_t> chars);

}  // namespace scrivon
