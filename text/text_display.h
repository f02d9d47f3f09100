// Drawing the text area: rows from the row table, records with horizontal
// scrolling, tabs, tags and the margin marker, and the current-row highlight.
#pragma once

namespace scrivon {

struct Editor;
struct LineRecord;

void DrawRows(Editor& ed, int first_row, int count);
void DrawRecord(Editor& ed, const LineRecord& record, int row);
void HighlightCurrentRow(Editor& ed);
// puts the screen cursor on line column `column` of `row`
void PlaceCursor(Editor& ed, int row, int column);

// redraws the one cell of line column `column` of a line record, with the
// attribute the whole record's drawing would give it (tags, margin marker)
void DrawRecordCell(Editor& ed, const LineRecord& record, int row, int column);
// the screen lists of the driver draw line records through DrawRecord
void InstallRecordDrawing(Editor& ed);

}  // namespace scrivon
