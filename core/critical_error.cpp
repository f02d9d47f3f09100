/*
 * Puts a device error to the user while the failing request waits, as a one-line box over the last
 * text row, and turns the reply R or P into Retry or GiveUp. HandleCriticalError notes the cursor,
 * the covered row and panel_top before it draws, and afterwards PutScreenBack repairs the row in
 * the way the edit mode calls for. LastDeviceError is written only when the request is given up; a
 * retry leaves its old value.
 */
#include "core/critical_error.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/editor.h"
#include "platform/console.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/text_bars.h"
#include "screen/tones.h"
#include "text/command_line.h"
#include "text/text_display.h"
#include "text/text_state.h"

namespace scrivon {
namespace {

using namespace std::literals;

// The longest names, such as "Printer Out of Paper", fill these 20 cells exactly; a longer one
// would not be cut and would widen the box line.
constexpr size_t kTypeWidth = 20;

// The error code is the index, 0 to 12, so the order of the names must not change.
constexpr std::array<std::string_view, 13> kDeviceErrorNames = {
    "Write Protected"sv,     "Unknown Unit"sv,         "Drive Not Ready"sv, "Unknown Command"sv,
    "Data Error"sv,          "Bad Request Length"sv,   "Seek Error"sv,      "Unknown Media Type"sv,
    "Sector Not Found"sv,    "Printer Out of Paper"sv, "Write Fault"sv,     "Read Fault"sv,
    "Gen`l Drive Failure"sv,
};
// the host may report what no diskette could
constexpr std::string_view kUnknownErrorName = "Unknown Device Error"sv;

// The sv suffix keeps the full length: the 0 byte after the first escape would otherwise end the
// string there.
constexpr Template kReplyLine =
    "\x1b\x00Reply: \x1b\x01R\x1b\x00 to Retry, \x1b\x01P\x1b\x00 to Process Error \x10 \n"sv;

// the I/O ERROR box line: 76 cells and the escapes between them
class BoxLine {
 public:
  void Attr(uint8_t index) {
    Put('\x1b');
    Put(static_cast<char>(index));
  }
  void Text(std::string_view text) {
    for (char c : text) Put(c);
  }
  void Put(char c) {
    // Bytes past the end of the array are dropped without notice.
    if (size_ < bytes_.size()) bytes_[size_++] = c;
  }
  Template View() const { return {bytes_.data(), size_}; }

 private:
  // The box line needs 93 of these bytes: 76 cells, eight attribute escapes of two bytes and the
  // newline.
  std::array<char, 112> bytes_{};
  size_t size_ = 0;
};

std::string_view DeviceErrorName(uint8_t code) {
  return code < kDeviceErrorNames.size() ? kDeviceErrorNames[code] : kUnknownErrorName;
}

void BuildBoxLine(const Editor& ed, const DeviceError& error, BoxLine& box) {
  box.Attr(attr::kEmphasis);
  box.Text("I/O ERROR");
  box.Attr(attr::kBright);
  box.Text(error.writing ? " Writing" : " Reading");
  box.Attr(attr::kNormal);
  box.Text(" File: ");
  box.Attr(attr::kBright);
  uint8_t name[15];
  // The file of the current operation goes before the one the error names; either may be null.
  const FileControlBlock* file = ed.files.ActiveFile != nullptr ? ed.files.ActiveFile : error.file;
  if (file != nullptr) {
    FormatFileName(*file, name);
  } else {
    // Fourteen blanks and a 0 take the same 15 cells as a name, so the fields after it stay in
    // their columns.
    std::fill_n(name, 14, ' ');
    name[14] = 0;
  }
  // the name's closing 0 byte takes a cell of its own
  for (uint8_t c : name) box.Put(static_cast<char>(c));
  box.Attr(attr::kNormal);
  box.Text("  Area: ");
  box.Attr(attr::kBright);
  box.Put(error.character_device ? '4' : static_cast<char>('0' + static_cast<uint8_t>(error.area)));
  box.Attr(attr::kNormal);
  box.Text("  Type: ");
  box.Attr(attr::kBright);
  const std::string_view type = DeviceErrorName(error.code);
  box.Text(type);
  for (size_t i = type.size(); i < kTypeWidth; ++i) box.Put(' ');
  box.Put('\n');
}

// the cells of the row the box covers, for a full screen that has no
// frame line there
using CoveredRow = std::array<Cell, kMaxScreenColumns>;

// false when the screen was cleared
bool PutScreenBack(Editor& ed, bool display_set_up_here, const CoveredRow& covered) {
  switch (ed.session.edit_mode) {
    case EditMode::Options:
    case EditMode::Exit:
    case EditMode::Terminated:
      // The display was started just for the box, so no earlier picture exists to restore.
      if (display_set_up_here) {
        ClearScreen(ed);
        return false;
      }
      if (ed.screen.geometry.rows == kScreenRows) {
        SetCursor(ed, TextRows(ed), 1);
        PutTemplate(ed, kBrightSeparatorBar);
      } else {
        // on another screen the box stood over a row of the full screen
        // (or below it): that row comes back as it was
        std::copy(covered.begin(), covered.end(), &ed.console.At(TextRows(ed) - 1, 0));
      }
      break;
    case EditMode::Command: DrawCommandLine(ed); break;
    default: DrawRows(ed, ScreenRow{TextRows(ed)}, 1); break;
  }
  RestoreRow25(ed);
  return true;
}

}  // namespace

DeviceAnswer HandleCriticalError(Editor& ed, const DeviceError& error) {
  // Taken first because both ways of giving up, unattended and by P, store it.
  const uint16_t word = error.Word();
  // with nobody to ask, the request is given up
  if (ed.files.Unattended) {
    ed.files.LastDeviceError = word;
    return DeviceAnswer::GiveUp;
  }
  bool display_set_up_here = false;
  if (ed.screen.video == nullptr) {
    SetUpDisplay(ed);
    display_set_up_here = true;
  }
  const int cursor_row = DriverCursorRow(ed);
  const int cursor_column = DriverCursorColumn(ed);

  BoxLine box;
  BuildBoxLine(ed, error, box);
  CoveredRow covered;
  // At counts rows from 0 and SetCursor from 1, hence the - 1. The copy must come before ClearRow
  // wipes the cells.
  std::copy_n(&ed.console.At(TextRows(ed) - 1, 0), kMaxScreenColumns, covered.begin());
  const int panel_below = ed.screen.panel_top;
  // While the box stands, a panel_top of 0 or past kScreenRows - 1 is held at kScreenRows - 1; a
  // smaller row is kept.
  if (panel_below == 0 || panel_below > kScreenRows - 1) ed.screen.panel_top = kScreenRows - 1;
  SetCursor(ed, TextRows(ed), 1);
  ClearRow(ed);
  PutTemplate(ed, box.View());
  LongLowTone(ed);

  uint8_t reply = 0;
  for (;;) {
    reply = AskReply(ed, kReplyLine);
    // Only the capitals R and P end the loop; another reply sounds a tone and the question is put
    // again.
    if (reply == 'R' || reply == 'P') break;
    ShortLowTone(ed);
  }
  if (reply == 'P') ed.files.LastDeviceError = word;

  // Put back before the repair, so that the redrawing works with the caller's panel_top.
  ed.screen.panel_top = panel_below;
  if (PutScreenBack(ed, display_set_up_here, covered)) {
    SetCursor(ed, cursor_row, cursor_column);
  }
  return reply == 'R' ? DeviceAnswer::Retry : DeviceAnswer::GiveUp;
}

}  // namespace scrivon
