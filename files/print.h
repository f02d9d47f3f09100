// The PRINT command and page layout: page geometry, the per-line printing
// loop, running headers and footers, print tags, and the printing function
// keys.
#pragma once

#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

struct Editor;

// the P and PP line commands: prints the lines whose starts lie from `from`
// (a line start) up to and including the line that holds `to`, each through
// PrintLine, stopping on a cancel
void PrintLines(Editor& ed, TextPos from, TextPos to);

}  // namespace scrivon
