// The PRINT command and page layout: page geometry, the per-line printing
// loop, running headers and footers, print tags, and the printing function
// keys.
#pragma once

#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

struct FilesContext;

// PRINT's work once its parameters are read: `copies` of the text from the
// start of the buffer to the end of the file, pages start to end
void PrintText(FilesContext& ed, uint8_t copies, uint16_t start, uint16_t end);

// the P and PP line commands: prints the lines whose starts lie from `from`
// (a line start) up to and including the line that holds `to`, each through
// PrintLine, stopping on a cancel
void PrintLines(FilesContext& ed, TextPos from, TextPos to);

// prints one line (a record's data up to its line feed, tabs expanded),
// with its tags while PRINT runs; false when the printing was cancelled
bool PrintLine(FilesContext& ed, const LineRecord& record);
// finishes the current page (footer, form feed) and begins the next (top
// margin, header)
void EndPage(FilesContext& ed);
// counts one line feed against the page; ends the page when it is full
void AdvanceLine(FilesContext& ed);
// the units a page has for text, from the options and the footer
void ComputePageBody(FilesContext& ed);
// the line holds only tags, blanks and tabs, and at least one tag
bool IsTagOnlyLine(const LineRecord& record);

// the printing function keys; result 0
int PrintScreenKey(FilesContext& ed);  // PRINTS
int SpaceKey(FilesContext& ed);
int EjectKey(FilesContext& ed);
int StopKey(FilesContext& ed);
int StartKey(FilesContext& ed);
int CancelPrintKey(FilesContext& ed);
int ResetKey(FilesContext& ed);

}  // namespace scrivon
