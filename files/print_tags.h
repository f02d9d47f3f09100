// The print tags: printer controls written into the text as the byte 0x18,
// a letter and an argument, ended by 0x19 or the end of the line. They act
// only while PRINT runs.
#pragma once

#include <cstdint>
#include <span>

namespace scrivon {

struct FilesContext;

struct TagRun {
  bool sent = true;  // false: the printing was cancelled
  int consumed = 0;  // bytes taken, the 0x18 and the closing 0x19 included
};

// the tag that starts at the 0x18 in `line` (the rest of the line, without
// its line feed); an unknown letter prints "<< TAG ERROR >>"
TagRun RunTag(FilesContext& ed, std::span<const uint8_t> line);

}  // namespace scrivon
