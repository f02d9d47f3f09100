// The printer table reader: any bytes as $PRINTER.PRF (raw, or laid over
// the built-in table with its signature and length kept, so that the
// sequences themselves are explored), loaded at start, then a print of a
// text with print tags through that table to a printer that goes nowhere.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "files/file_slot.h"
#include "files/printer_output.h"
#include "files/printer_table.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "platform/pc_keys.h"
#include "screen/function_keys.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

using namespace scrivon;

namespace {

constexpr uint16_t kHeader = printer_table::kLength + 2;

std::vector<uint8_t> TableFile(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  if ((data[0] & 1) != 0) return {data + 1, data + size};
  std::vector<uint8_t> table(kBuiltInPrinterTable.begin(), kBuiltInPrinterTable.end());
  if (size < 3) return table;
  size_t at = (data[1] | data[2] << 8) % kPrinterTableSize;
  for (size_t i = 3; i < size; ++i, at = (at + 1) % kPrinterTableSize) {
    if (at < kHeader && at != printer_table::kName) continue;
    table[at] = data[i];
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file = TableFile(data, size);
  fuzz::Scratch().Write("$PRINTER.PRF", file.data(), file.size());
  fuzz::FuzzEditor env;
  Editor& ed = env.ed();
  ed.files.DosVersion = 0x0B02;
  SetUpTextBuffer(ed.text.buffer, kMaxBufferSize, 4);
  SetUpDisplay(ed);
  AssignEditingKeys(ed);
  ed.session.edit_mode = EditMode::Command;
  ed.files.Input().flags = FileSlot::Assigned | FileSlot::NewFile;
  try {
    LoadPrinterTable(ed);
  } catch (const KeysRanOut&) {
    return 0;  // refused: the built-in table stays
  }
  static const std::string text =
      "plain text \x80\x81\xB3\xC4\xDA\xFE line\n"
      "\x18"
      "B\x19"
      "bold\x18"
      "B\x19 \x18U\x19under\x18U\x19 \x18S\x19sup\x18S\x19\n"
      "\x18"
      "D\x19"
      "double \x18"
      "A\x19"
      "alt \x18"
      "1\x19"
      "type \x18"
      "6\x19"
      "more\n"
      "\x18O:xyz\x19overprinted\n"
      "\x18G\x19graphic \xB0\xB1\xB2\xDB\x18G\x19\n"
      "last line\n";
  TextBuffer& buf = ed.text.buffer;
  LoadText(buf, text);
  FillRows(ed, ScreenRow{1}, TextRows(ed), kTextStart);
  static const auto keys = ParseKeyScript("<Enter>");
  if (!keys) __builtin_trap();
  for (const char* command : {"PRINT", "PRINT 3"}) {
    env.console.PushKeys(*keys);
    std::string line = command;
    try {
      RunCommandLine(ed, reinterpret_cast<uint8_t*>(line.data()),
                     static_cast<uint16_t>(line.size()));
    } catch (const KeysRanOut&) {
      // a question nobody answers ends the print
    }
    env.console.TakeTones();
  }
  return 0;
}
