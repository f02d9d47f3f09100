// The new lines of INPUT mode: each opened below the cursor line with the
// "INSERT" prefix, the input mask, the margins or auto indent, and with
// word wrapping the carry that the line before left for it.
#pragma once

#include "text/edit_field.h"
#include "text/line_record.h"

namespace scrivon {

struct TextContext;

// the row below which INPUT mode opens its lines: the cursor row, or the
// nearest row above it that holds a text line or the START bar; 0 if none
ScreenRow InputAnchorRow(TextContext& ed);
// a new INPUT period (no carry, no lines typed yet)
void BeginInputLines(TextContext& ed);
// commits the window, opens a row below the cursor row with a new line
// record (prefix "INSERT", mask, starting column, carry) and moves the
// cursor to it. False when the free space is below the minimum: the message
// is shown and the mode is Command.
bool OpenInputLine(TextContext& ed);
// after the line editor ended on the new line with `result` and its key was
// dispatched: the row gets its ordinary form back; a typed line with INPUT
// mode going on yields the carry and true (the caller opens the next line);
// otherwise an untouched line, or an empty one after a change of mode, is
// removed, and the result is false
bool FinishInputLine(TextContext& ed, const EditResult& result);

}  // namespace scrivon
