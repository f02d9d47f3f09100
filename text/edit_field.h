// The line editor used for all typing: text lines, prefix fields, the
// command line and the option-screen fields.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"
#include "text/units.h"

namespace scrivon {

struct TextContext;
struct LineRecord;

struct EditResult {
  Key ending;            // KeyEnter, or the key that ended editing
  LineColumn column{1};  // where the cursor is (line column from 1)
  uint8_t overflow = 0;  // the character that did not fit, with KeyEnter
};

// edits the record in place on its screen row from `column` until a key
// arrives that it does not handle; start_empty clears the field first
EditResult EditField(TextContext& ed, LineRecord& record, int row, LineColumn column,
                     bool start_empty);
// Ctrl-End in the text area: reload the cursor row's line as it is stored
void DiscardLineChanges(TextContext& ed);

// rebuilds the tab fill of a record: fill dropped, the line feed turned into
// a blank, each tab followed by the fill its column takes, up to the last
// column but one; clears Relayout
void RelayoutRecord(TextContext& ed, LineRecord& record);

}  // namespace scrivon
