/*
 * Puts one text at a time on the message row and takes it away again when keys are read. Messages
 * and banners go through ShowMessage, which draws only while kShowing in BottomLineFlags is clear
 * and then sets it; ReadKey calls ClearMessage, which drops the bit and brings the key labels
 * back. Questions drop the bit themselves, draw over the row and wait for a character. Templates
 * with placeholders are first copied into a MessageBuffer, whose fill methods overwrite bytes in
 * place, so its size stays the same.
 */
#include "screen/messages.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/dos.h"
#include "platform/letter_case.h"
#include "screen/key_label_line.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/number_field.h"
#include "screen/screen_context.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"

namespace scrivon {
namespace {

using namespace std::literals;

// The sv suffix keeps the length past the inner NUL, where a plain char pointer would end the
// text. The literal is split after \x05 because the E of ERROR is a hex digit and would join the
// escape.
constexpr Template kErrorPrefix =
    "\x1b\x05"
    "ERROR:"
    "\x1b\x00"
    " \n"sv;

constexpr uint8_t kShowing = bottom_line::kMessageShowing;

bool Showing(const ScreenContext& ed) { return (ed.screen.BottomLineFlags & kShowing) != 0; }

// the first message stays until a key was read; later ones are dropped.
// Whether this one was shown.
bool ShowMessage(ScreenContext& ed, Template message, bool error) {
  if (ed.screen.video == nullptr) SetUpDisplay(ed);
  if (Showing(ed)) return false;
  SaveCursor(ed);
  SetCursor(ed, MessageRow(ed), 1);
  ClearRow(ed);
  if (error) PutTemplate(ed, kErrorPrefix);
  PutTemplate(ed, message);
  RestoreCursor(ed);
  ed.screen.BottomLineFlags |= kShowing;
  return true;
}

int Find(const MessageBuffer& buffer, std::string_view what) {
  const std::string_view text = buffer.text();
  const size_t at = text.find(what);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

MessageBuffer::MessageBuffer(Template t) {
  // A template longer than 96 bytes is cut, losing its closing line feed; the cap also keeps the
  // size within uint8_t.
  size = static_cast<uint8_t>(std::min(t.size(), sizeof(bytes)));
  std::copy_n(t.begin(), size, bytes);
}

void MessageBuffer::FillNumber(uint16_t value) {
  const int x = Find(*this, "XXXXX");
  const int n = Find(*this, "nnnnn");
  // The earlier placeholder wins when both occur; with x = -1 and n = 10 the number goes to 10,
  // with x = 4 and n = 10 to 4.
  const int at = x < 0 ? n : (n < 0 ? x : std::min(x, n));
  if (at < 0) return;
  FormatNumber5(value, std::span<uint8_t, 5>(bytes + at, 5));
}

void MessageBuffer::Fill(std::string_view placeholder, std::string_view text) {
  const int at = Find(*this, placeholder);
  if (at < 0) return;
  const size_t count = std::min(placeholder.size(), text.size());
  std::copy_n(text.begin(), count, bytes + at);
}

void MessageBuffer::FillFileName(const FileControlBlock& file) {
  constexpr std::string_view kPlaceholder = "X:XXXXXXXX.XXX";
  const int at = Find(*this, kPlaceholder);
  if (at < 0) return;
  uint8_t name[15];
  FormatFileName(file, name);
  // the closing 0 byte stays out: it would overwrite whatever follows the
  // placeholder, the template's line feed included
  std::copy_n(name, kPlaceholder.size(), bytes + at);
}

void ErrorMessage(ScreenContext& ed, Template message) {
  LongLowTone(ed);
  // Keys typed ahead would otherwise reach ReadKey next and clear the message before it could be
  // seen.
  DiscardTypeAhead(ed);
  ShowMessage(ed, message, true);
}

bool ReadOnlyRefused(ScreenContext& ed) {
  if (!ed.profile.ReadOnly()) return false;
  ErrorMessage(ed, kReadOnlyMessage);
  return true;
}

void InfoMessage(ScreenContext& ed, Template message) {
  LongHighTone(ed);
  DiscardTypeAhead(ed);
  ShowMessage(ed, message, false);
}

void QuietMessage(ScreenContext& ed, Template message) { ShowMessage(ed, message, false); }

void ProgressBanner(ScreenContext& ed, Template banner) {
  // a banner that could not be shown leaves the message that is showing
  // in charge of the row
  if (ShowMessage(ed, banner, false)) ed.screen.BottomLineFlags &= ~kShowing;
}

void ClearMessage(ScreenContext& ed) {
  if (!Showing(ed)) return;
  // The bit must go first, since RestoreRow25 does nothing while it is set.
  ed.screen.BottomLineFlags &= ~kShowing;
  RestoreRow25(ed);
}

void RestoreRow25(ScreenContext& ed) {
  if (Showing(ed)) return;
  SaveCursor(ed);
  SetCursor(ed, MessageRow(ed), 1);
  ClearRow(ed);
  DrawKeyLabelLine(ed);
  RestoreCursor(ed);
}

void WarnSplitLines(ScreenContext& ed, uint16_t splits) {
  if (splits == 0) return;
  MessageBuffer warning(kSplitWarningMessage);
  warning.FillNumber(splits);
  // The reply is ignored; the call only holds the warning until a character key comes.
  AskReply(ed, warning.text());
}

uint8_t AskReply(ScreenContext& ed, Template question) {
  if (ed.screen.video == nullptr) SetUpDisplay(ed);
  // the question takes the row over from a message that is showing; left
  // in place, the first key would draw the key labels over the question
  ed.screen.BottomLineFlags &= ~kShowing;
  SaveCursor(ed);
  SetCursor(ed, MessageRow(ed), 1);
  ClearRow(ed);
  PutTemplate(ed, question);
  SetCursor(ed, MessageRow(ed), DriverCursorColumn(ed));
  ShowCursor(ed);
  Key key;
  do {
    LongHighTone(ed);
    // Runs again after each key code, such as a cursor key, so the answer is typed after the
    // latest tone.
    DiscardTypeAhead(ed);
    key = ReadKey(ed);
  } while (!key.IsCharacter());
  const uint8_t reply = ToUpperCase(key.character);
  PutCell(ed, reply, attr::kBright);
  HideCursor(ed);
  RestoreCursor(ed);
  RestoreRow25(ed);
  return reply;
}

bool AskYesNo(ScreenContext& ed, Template question) {
  for (;;) {
    const uint8_t reply = AskReply(ed, question);
    if (reply == 'Y') return true;
    if (reply == 'N') return false;
  }
}

// Drive 2 with LETTER and TXT gives "B:LETTER.TXT", 12 bytes, then two blanks and the 0 at index
// 14. Drive 0 writes no drive prefix.
void FormatFileName(const FileControlBlock& file, uint8_t destination[15]) {
  int n = 0;
  if (file.drive != 0) {
    destination[n++] = static_cast<uint8_t>('A' + file.drive - 1);
    destination[n++] = ':';
  }
  for (char c : file.name) {
    if (c != ' ') destination[n++] = static_cast<uint8_t>(c);
  }
  if (file.extension[0] != ' ') {
    destination[n++] = '.';
    for (char c : file.extension) destination[n++] = static_cast<uint8_t>(c);
  }
  while (n < 14) destination[n++] = ' ';
  destination[14] = 0;
}

}  // namespace scrivon
