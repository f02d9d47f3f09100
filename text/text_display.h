// Drawing the text area: rows from the row table, records with horizontal
// scrolling, tabs, tags and the margin marker, and the current-row highlight.
#pragma once

#include "text/units.h"

namespace scrivon {

struct TextContext;
struct LineRecord;

void DrawRows(TextContext& ed, ScreenRow first_row, int count);
// rows `first_row` to 24 released, filled again from line start p and drawn
void RebuildRows(TextContext& ed, ScreenRow first_row, TextPos p);
void DrawRecord(TextContext& ed, const LineRecord& record, int row);
void HighlightCurrentRow(TextContext& ed);
// puts the screen cursor on line column `column` of `row`
void PlaceCursor(TextContext& ed, int row, LineColumn column);

// redraws the one cell of line column `column` of a line record, with the
// attribute the whole record's drawing would give it (tags, margin marker)
void DrawRecordCell(TextContext& ed, const LineRecord& record, int row, LineColumn column);

}  // namespace scrivon
