// The message line (the bottom row): error, information and quiet messages that stay
// until the next keystroke, one-key questions, progress banners, and the
// filling of message placeholders.
#pragma once

#include <cstdint>
#include <string_view>

namespace scrivon {

struct ScreenContext;
struct FileControlBlock;

// an AttrEscape template: code page 437 bytes, 0x1B n switches to attribute
// index n, a line feed ends it (a template without one ends at its size)
using Template = std::string_view;

// room for one message row and its line feed, for templates whose
// placeholders are filled in before showing
struct MessageBuffer {
  uint8_t bytes[96] = {};
  uint8_t size = 0;
  explicit MessageBuffer(Template t);
  Template text() const { return {reinterpret_cast<const char*>(bytes), size}; }
  // overwrites the first "XXXXX" or "nnnnn" with the value in FormatNumber5
  // form
  void FillNumber(uint16_t value);
  // overwrites the first occurrence of `placeholder` with `text` (same
  // length or shorter; the rest of the placeholder is left)
  void Fill(std::string_view placeholder, std::string_view text);
  // overwrites the first "X:XXXXXXXX.XXX" with FormatFileName of the file
  void FillFileName(const FileControlBlock& file);
};

void ErrorMessage(ScreenContext& ed, Template message);
// true, after the error message that says so, when the text is read only
bool ReadOnlyRefused(ScreenContext& ed);
void InfoMessage(ScreenContext& ed, Template message);
void QuietMessage(ScreenContext& ed, Template message);
// a READING or WRITING banner: shown quietly; it does not hold back the next
// message
void ProgressBanner(ScreenContext& ed, Template banner);
// if a message is showing: forget it and restore the bottom row
void ClearMessage(ScreenContext& ed);
// if no message is showing: redraw the key-label line
void RestoreRow25(ScreenContext& ed);
// shows the question, waits for a character key, echoes it; the character
// in upper case
uint8_t AskReply(ScreenContext& ed, Template question);
// AskReply until Y or N; true for Y
bool AskYesNo(ScreenContext& ed, Template question);
// the warning that lines too long for the text were split, with their
// count, when there were any (reading, MERGE, a paste)
void WarnSplitLines(ScreenContext& ed, uint16_t splits);
// the file's name as text: "B:LETTER.TXT", blank-padded to 14, then a 0 byte
void FormatFileName(const FileControlBlock& file, uint8_t destination[15]);

}  // namespace scrivon
