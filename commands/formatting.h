// Text formatting: re-arranging the words of lines between the margins, and
// the questions that offer it after other changes.
#pragma once

#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

struct Editor;

// how the F, J, K and Z line commands format their lines
enum class FormatKind : uint8_t {
  Fill,        // F: words flow from line to line
  Justify,     // J: as fill, full lines end at the right margin
  Centre,      // K: each line centred between the margins
  FormatMode,  // Z: as the Format Mode option says
};

// formats the lines from line start `from` to `to`, the line feed of the
// range's last line
void FormatLines(Editor& ed, TextPos from, TextPos to, FormatKind kind);

// after a change with Auto Format on: asks "Re-format all text?" with the
// number of changes (SearchState::ChangedCount) in the first five characters
// of the question, and re-formats on Y
void ReformatAfterChange(Editor& ed);

}  // namespace scrivon
