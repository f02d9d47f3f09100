// The PRINT command and page layout: page geometry, the per-line printing
// loop, running headers and footers, print tags, and the printing function
// keys.
#pragma once

#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

struct Editor;

// PRINT [copies [start page [end page]]]: the text from the start of the
// buffer to the end of the file, page by page
void PrintCommand(Editor& ed);

// the P and PP line commands: prints the lines whose starts lie from `from`
// (a line start) up to and including the line that holds `to`, each through
// PrintLine, stopping on a cancel
void PrintLines(Editor& ed, TextPos from, TextPos to);

// prints one line (a record's data up to its line feed, tabs expanded),
// with its tags while PRINT runs; false when the printing was cancelled
bool PrintLine(Editor& ed, const LineRecord& record);
// finishes the current page (footer, form feed) and begins the next (top
// margin, header)
void EndPage(Editor& ed);
// counts one line feed against the page; ends the page when it is full
void AdvanceLine(Editor& ed);
// the units a page has for text, from the options and the footer
void ComputePageBody(Editor& ed);
// the line holds only tags, blanks and tabs, and at least one tag
bool IsTagOnlyLine(const LineRecord& record);

// the printing function keys; result 0
int PrintScreenKey(Editor& ed);  // PRINTS
int SpaceKey(Editor& ed);
int EjectKey(Editor& ed);
int StopKey(Editor& ed);
int StartKey(Editor& ed);
int CancelPrintKey(Editor& ed);
int ResetKey(Editor& ed);

}  // namespace scrivon
