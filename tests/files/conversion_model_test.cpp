// The reader and the writer against a plain byte-at-a-time account of the
// conversion, on random files full of the bytes that need a look of their
// own (CR, NUL, 0xFF, 0x1A, tabs) and of lines too long for the buffer,
// read whole and a line at a time, so that every block boundary and every
// cut of a long line falls somewhere different.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

// the buffer text a file reads as, the count of lines cut, and whether it
// loses more than its line ends and a final end mark
std::string Converted(const std::string& file, int& cuts, bool& dropped) {
  std::string text;
  int counter = 255;
  cuts = 0;
  dropped = false;
  for (size_t i = 0; i < file.size(); ++i) {
    auto b = static_cast<uint8_t>(file[i]);
    if (b == 0x1A) {
      dropped = dropped || i + 1 < file.size();
      break;
    }
    const bool lone_cr = b == 0x0D && (i + 1 == file.size() || file[i + 1] != '\n');
    if (b == 0x00 || lone_cr) dropped = true;
    if (b == 0x00 || b == 0x0D) continue;
    if (b == 0xFF) b = ' ';
    if (counter == 1 && b != '\n') {
      text += '\n';
      counter = 255;
      ++cuts;
    }
    text += static_cast<char>(b);
    counter = b == '\n' ? 255 : counter - 1;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string CrLf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// lines of 0 to 300 bytes; most bytes are letters, some are the ones the
// reader treats apart; now and then an end mark
std::string RandomFile(uint32_t seed, size_t size) {
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::string file;
  while (file.size() < size) {
    const uint32_t length = next() % 301;
    for (uint32_t i = 0; i < length; ++i) {
      const uint32_t r = next() % 100;
      char ch = static_cast<char>('a' + next() % 26);
      if (r < 3)
        ch = '\r';
      else if (r < 5)
        ch = '\0';
      else if (r < 7)
        ch = '\xff';
      else if (r < 9)
        ch = '\t';
      else if (r < 10)
        ch = static_cast<char>(0x80 + next() % 0x7F);
      file += ch;
    }
    file += next() % 2 ? "\r\n" : "\n";
  }
  if (seed % 4 == 0) file.insert(next() % file.size(), 1, '\x1a');
  return file;
}

class ConversionModel : public FileTest {};

TEST_F(ConversionModel, ReadingAndWritingMatchTheByteAtATimeRules) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string file = RandomFile(seed, 2000 + seed * 700);
    int cuts = 0;
    bool dropped = false;
    const std::string expected = Converted(file, cuts, dropped);
    ASSERT_LT(expected.size(), 60000u);
    for (const uint16_t count : {kAllLines, uint16_t{1}}) {
      SCOPED_TRACE(count == 1 ? "a line at a time" : "whole");
      SetUpTextBuffer(ed().text.buffer, kMaxBufferSize, 4);
      WriteHostFile(CPath("in.txt"), file);
      Name(SlotId::Input, "IN.TXT");
      ASSERT_TRUE(OpenSlot(ed(), SlotId::Input));
      // each read that cuts lines waits for a key after its warning, and
      // the one that first drops bytes after its own
      PushKeys(std::string(cuts + 1, 'x'));
      while (!Slot(SlotId::Input).Has(FileSlot::AtEnd)) {
        const uint16_t before = buffer().text_end;
        ReadInputLines(ed(), count);
        // every read moves on, unless it only finds the end
        ASSERT_TRUE(buffer().text_end > before || Slot(SlotId::Input).Has(FileSlot::AtEnd));
      }
      while (console_.KeyAvailable()) console_.ReadKey();
      ASSERT_TRUE(Text() == expected);
      EXPECT_EQ(Slot(SlotId::Input).drop_told, dropped);
      EXPECT_EQ(buffer().TextModified(), cuts != 0 || dropped);
      ResetSlot(ed(), SlotId::Input);
    }
    Name(SlotId::Output, "OUT.TXT");
    ASSERT_TRUE(CreateSlot(ed(), SlotId::Output));
    ASSERT_TRUE(WriteOutputLines(ed(), std::nullopt));
    ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
    ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
    EXPECT_TRUE(ReadHostFile(CPath("out.txt")) == CrLf(expected) + "\x1a");
    ResetSlot(ed(), SlotId::Output);
  }
}

}  // namespace
}  // namespace scrivon::testing
