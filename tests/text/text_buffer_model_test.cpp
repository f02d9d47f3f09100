// The text buffer alone: a TextBuffer and its primitives, no editor around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

// Takes text_end as the length, so bytes in the free space behind the text stay out of the
// comparison.
std::string TextOf(const TextBuffer& buf) {
  return std::string(reinterpret_cast<const char*>(buf.Data()), buf.text_end);
}

// The gap has to be open before the write fills it, or the bytes would land on text that has not
// moved away. A refused gap returns before anything is written. The length is narrowed to 16 bits,
// so it must stay below 65536.
bool Insert(TextBuffer& buf, TextPos at, std::string_view bytes) {
  if (!OpenGap(buf, at, static_cast<uint16_t>(bytes.size()), ChangeKind::Edit)) return false;
  buf.Write(at, Bytes(bytes), ChangeKind::Edit);
  return true;
}

// The reserve of 2 asked for here is replaced by the default at set-up. The two inserts put in 10
// and 4 bytes, hence the 14 below.
TEST(TextBufferModel, GapsKeepTheFreeSpaceTheMinimumAndTheChangeCount) {
  auto buf = std::make_unique<TextBuffer>();
  EXPECT_EQ(SetUpTextBuffer(*buf, 8192, 2), kDefaultReserveKb);
  EXPECT_EQ(buf->ReadLimit, 8192 - kDefaultReserveKb * 1024);
  const uint32_t before = buf->changes();
  ASSERT_TRUE(Insert(*buf, TextPos{0}, "one\nthree\n"));
  ASSERT_TRUE(Insert(*buf, TextPos{4}, "two\n"));
  EXPECT_EQ(TextOf(*buf), "one\ntwo\nthree\n");
  EXPECT_EQ(buf->free_space, 8192 - 14);
  EXPECT_GT(buf->changes(), before);
  EXPECT_FALSE(buf->BelowMinimum);

  // down to the minimum, and a gap larger than the free space is refused
  ASSERT_TRUE(OpenGap(*buf, buf->text_end, static_cast<uint16_t>(buf->free_space - MinimumFree),
                      ChangeKind::Edit));
  // Exactly the minimum already counts as below it.
  EXPECT_TRUE(buf->BelowMinimum);
  EXPECT_FALSE(
      OpenGap(*buf, TextPos{0}, static_cast<uint16_t>(buf->free_space + 1), ChangeKind::Edit));
  EXPECT_EQ(buf->free_space, MinimumFree);
  // CloseGap takes the position behind the bytes to remove. Passing text_end and all but 14 bytes
  // drops the filler and leaves the three lines.
  CloseGap(*buf, buf->text_end, static_cast<uint16_t>(buf->text_end - 14), ChangeKind::Edit);
  EXPECT_FALSE(buf->BelowMinimum);
  // Removes the four bytes before 8, offsets 4 to 7, which hold "two\n".
  CloseGap(*buf, TextPos{8}, 4, ChangeKind::Edit);
  EXPECT_EQ(TextOf(*buf), "one\nthree\n");
}

TEST(TextBufferModel, EveryWriteMovesTheCountAndOnlyAnEditMarksTheText) {
  auto buf = std::make_unique<TextBuffer>();
  SetUpTextBuffer(*buf, 8192, 4);
  using Write = void (*)(TextBuffer&, ChangeKind);
  struct Case {
    const char* name;
    Write write;
  };
  const Case cases[] = {
      {"open", [](TextBuffer& b, ChangeKind k) { OpenGap(b, TextPos{0}, 1, k); }},
      {"close", [](TextBuffer& b, ChangeKind k) { CloseGap(b, TextPos{1}, 1, k); }},
      {"overwrite", [](TextBuffer& b, ChangeKind k) { b.Overwrite(TextPos{0}, 1, k)[0] = 'x'; }},
      {"write", [](TextBuffer& b, ChangeKind k) { b.Write(TextPos{0}, Bytes("y"), k); }},
      {"append", [](TextBuffer& b, ChangeKind k) { b.AppendByte('\n', k); }},
      {"truncate", [](TextBuffer& b, ChangeKind k) { b.TruncateAt(TextPos{1}, k); }},
  };
  LoadText(*buf, "a\nb\n");
  // All cases share one buffer and run in table order, so each starts from the text the last one
  // left. The second and third truncation cut at 1 again, and the count must move even then.
  for (const Case& c : cases) {
    for (const ChangeKind kind : {ChangeKind::File, ChangeKind::History, ChangeKind::Edit}) {
      SCOPED_TRACE(::testing::Message() << c.name << " " << static_cast<int>(kind));
      // Cleared before each write, or the mark left by the previous case's Edit would hide a wrong
      // result.
      buf->SetTextModified(false);
      const uint32_t before = buf->changes();
      c.write(*buf, kind);
      EXPECT_NE(buf->changes(), before);
      EXPECT_EQ(buf->TextModified(), kind == ChangeKind::Edit);
    }
  }
  // loading is no edit, and the free space follows the text
  buf->SetTextModified(true);
  LoadText(*buf, "new\n");
  EXPECT_EQ(TextOf(*buf), "new\n");
  EXPECT_EQ(buf->free_space, 8192 - 4);
  // The mark set before the load is still there: a caller that wants an unmodified buffer has to
  // clear it itself.
  EXPECT_TRUE(buf->TextModified());
}

// A position behind the change moves by what came in less what went out: with 4 bytes out and 6 in
// at 10, 20 becomes 22. With 8 out, 14 lies within 10 to 17 and falls back to 10, while 30 becomes
// 22.
TEST(TextBufferModel, AChangeMovesTheLinesAfterItAndInsertedLinesMoveTheLineAtIt) {
  struct Case {
    TextChange change;
    uint16_t line;
    uint16_t moved;
  };
  const Case cases[] = {
      {{TextPos{10}, 4, 6}, 5, 5},          // before the change
      {{TextPos{10}, 4, 6}, 10, 10},        // the changed line itself
      {{TextPos{10}, 4, 6}, 20, 22},        // after it
      {{TextPos{10}, 0, 6, true}, 10, 16},  // a line went in before it
      {{TextPos{10}, 8, 0}, 14, 10},        // inside what went: to the change
      {{TextPos{10}, 8, 0}, 30, 22},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.change.Moved(TextPos{c.line}), TextPos{c.moved}) << c.line;
  }
}

TEST(TextBufferModel, LinesAndFinds) {
  auto buf = std::make_unique<TextBuffer>();
  SetUpTextBuffer(*buf, kMaxBufferSize, 4);
  ASSERT_TRUE(Insert(*buf, TextPos{0}, "a\nbb\n\nccc bb\n"));
  struct Case {
    uint16_t at;
    uint16_t start;
  };
  // A line feed belongs to the line it ends, so 1 gives 0 and 4 gives 2. The empty line at 5 is
  // its own start.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{4, 2}, Case{5, 5}, Case{9, 6}}) {
    EXPECT_EQ(LineStartOf(*buf, TextPos{c.at}), c.start) << c.at;
  }
  EXPECT_EQ(SkipLinesForward(*buf, TextPos{0}, 2).position, 5);
  EXPECT_TRUE(SkipLinesForward(*buf, TextPos{6}, 1).limit_reached);
  EXPECT_EQ(SkipLinesBack(*buf, TextPos{6}, 2).position, 2);
  EXPECT_EQ(FindForward(*buf, TextPos{0}, "bb"), TextPos{2});
  // The search starts on the second b of the first match, so only the one at 10 is left.
  EXPECT_EQ(FindForward(*buf, TextPos{3}, "bb"), TextPos{10});
  EXPECT_EQ(FindBackward(*buf, TextPos{9}, "bb"), TextPos{2});
  EXPECT_EQ(FindForward(*buf, TextPos{0}, "\nbb"), std::nullopt);  // never from a line feed
  EXPECT_EQ(FindForward(*buf, TextPos{0}, ""), std::nullopt);
}

}  // namespace
}  // namespace scrivon::testing
