// Texts for the tests of full disks and lost files: numbered lines, the
// buffer as it would be written, and the bar of the disk-full panel.
#pragma once

#include <string>

#include "harness/harness.h"
#include "text/text_buffer.h"

namespace scrivon::testing {

inline const std::string kPanelBar = "\xCC" + std::string(78, '\xCD') + "\xB9";

// "line 0001 ..." lines of 40 characters and CR LF, `count` of them
inline std::string Lines(int count, int first = 1) {
  std::string out;
  for (int i = first; i < first + count; ++i) {
    std::string line = "line " + std::to_string(10000 + i).substr(1) + " ";
    while (line.size() < 40) line.push_back(static_cast<char>('a' + line.size() % 26));
    out += line + "\r\n";
  }
  return out;
}

// the session's buffer with CR LF line ends (a buffer that keeps each
// line's own end holds the CR already)
inline std::string BufferText(Session& s) {
  const TextBuffer& buf = s.editor().text.buffer;
  std::string out;
  for (uint16_t i = 0; i < buf.text_end; ++i) {
    if (buf.At(i) == '\n' && (i == 0 || buf.At(i - 1) != '\r')) out += '\r';
    out += static_cast<char>(buf.At(i));
  }
  return out;
}

}  // namespace scrivon::testing
