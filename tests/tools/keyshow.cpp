// Test tool: starts the terminal console, shows code page 437 glyphs in the
// colour attributes 0x17 and 0x1E, and logs every key pair it reads (one
// line each) until Ctrl-X is followed by "q".
//   keyshow LOGFILE
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/pc_keys.h"
#include "platform/process_context.h"
#include "platform/terminal_console.h"

namespace {

using scrivon::Console;
using scrivon::KeyPress;

// Writes one cell per byte and drops what would run past the right edge; the caller must pass a
// valid row.
void Put(Console& console, int row, int column, std::string_view bytes, uint8_t attribute) {
  for (char c : bytes) {
    if (column >= scrivon::kScreenColumns) break;
    console.At(row, column++) = scrivon::Cell{static_cast<uint8_t>(c), attribute};
  }
}

void FillRow(Console& console, int row, uint8_t attribute) {
  for (int c = 0; c < scrivon::kScreenColumns; ++c) console.At(row, c) = {' ', attribute};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keyshow LOGFILE\n");
    return 2;
  }
  // Opened for appending and before the console, so a bad path is reported while the terminal is
  // still in its normal state.
  FILE* log = std::fopen(argv[1], "a");
  if (!log) {
    std::perror(argv[1]);
    return 2;
  }
  const auto process = scrivon::ProcessContext::FromHost(argc, argv);
  scrivon::TerminalConsole console(process);
  if (!console.Open()) {
    std::fprintf(stderr, "keyshow: no terminal\n");
    return 2;
  }
  for (int r = 0; r < scrivon::kScreenRows; ++r) FillRow(console, r, 0x17);
  Put(console, 0, 0, "KEYSHOW  Ctrl-X q ends", 0x1E);
  // box corners and lines, triangles, arrows, smileys, shades
  Put(console, 1, 0,
      "\xC9\xCD\xBB\xBA\xC8\xCD\xBC \x10\x11 \x18\x19\x1A\x1B \x01\x02 \xB0\xB1\xB2\xDB", 0x17);
  Put(console, 2, 0, "\xC6\xCD\xB5 \x14\x15 \xE1\xE3 \xFB", 0x1E);
  // A linear cell offset: row 3, column 0, between the glyph rows and the key lines that start on
  // row 4.
  console.SetCursorPosition(3 * scrivon::kScreenColumns);
  console.SetCursorShape(6, 7);
  std::fprintf(log, "READY mode=%02x pid=%d\n", console.VideoMode(), static_cast<int>(getpid()));
  // Flushed at once, so a program that waits for READY in the log finds it before the first key is
  // read.
  std::fflush(log);

  int line = 4;
  bool after_ctrl_x = false;
  int status = 0;
  try {
    for (;;) {
      const KeyPress key = console.ReadKey();
      char text[80];
      int n = std::snprintf(text, sizeof text, "KEY %02x %02x shift=%02x %s", key.character,
                            key.scan, console.ShiftState(), scrivon::KeyName(key).c_str());
      // a typed character beyond code page 437 or a paste: its UTF-8 text
      if (key == KeyPress{0, scrivon::scan::kTypedText} ||
          key == KeyPress{0, scrivon::scan::kPastedText}) {
        const auto bytes = console.KeyText().View();
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " TEXT");
        // Each byte adds three characters and the terminating zero needs one more, hence n + 4;
        // the bytes of a longer paste are left out.
        for (size_t i = 0; i < bytes.size() && n + 4 < static_cast<int>(sizeof text); ++i)
          n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %02x", bytes[i]);
      }
      std::fprintf(log, "%s\n", text);
      std::fflush(log);
      if (line >= scrivon::kScreenRows) line = 4;
      FillRow(console, line, 0x17);
      Put(console, line++, 0, text, 0x17);
      // Tested before the flag is renewed, so only a q directly after Ctrl-X (0x18) ends the loop.
      // That q has already been logged.
      if (after_ctrl_x && key.character == 'q') break;
      after_ctrl_x = key.character == 0x18;
    }
  } catch (const scrivon::KeysRanOut&) {
    // The input ended before the closing keys came; END is still logged, and status 3 marks the
    // difference.
    status = 3;
  }
  std::fprintf(log, "END\n");
  std::fclose(log);
  console.Shutdown();
  return status;
}
