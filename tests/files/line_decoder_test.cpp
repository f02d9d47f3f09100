/*
 * Feeds byte strings through a LineDecoder and compares the text, counts and stops that come back
 * with expected ones. The table tests and the end mark test go through Decode, which hands over
 * the input in chunks, joins what each Feed makes and closes with Finish, so that one table row
 * can check several block sizes against the same result. The later tests call the decoder directly
 * to watch single steps: where Feed stops, a CR carried in from before, a line resumed part way. A
 * decoder holds the state of one text, so its calls follow the order of the bytes, with Resume
 * before Feed and Finish last.
 */
#include "files/line_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace scrivon::testing {
namespace {

using namespace std::literals;

struct Decoded {
  std::string text;
  LineDecoder::Counts counts;
  bool end_mark = false;
  size_t end_mark_at = 0;  // bytes taken up to and with the end mark
};

// the whole of `file` through one decoder, `chunk` bytes at a time (a
// character cut by a chunk's end goes again at the front of the next, as the
// reader's blocks keep it), then the end of the file
Decoded Decode(const std::string& file, bool utf8, size_t chunk = 0,
               LineMarks marks = LineMarks::Plain) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  // A chunk of 0 means the whole file at once: the size plus one lies past the end, and the min
  // below cuts it back to the file's size.
  if (chunk == 0) chunk = file.size() + 1;
  LineDecoder decoder(utf8, false, marks);
  Decoded d;
  // The room needed depends on the marks, since a marked end such as CR 0x1A LF takes more bytes
  // than a lone line feed. One line's room is enough because Feed stops at each line end.
  std::vector<uint8_t> out(static_cast<size_t>(MostLineBytes(marks)));
  size_t at = 0;
  size_t end = std::min(file.size(), chunk);
  while (at < file.size()) {
    // The window moves on once its bytes are used up. With chunk 1 the three bytes E2 80 94 are
    // offered as one, then two, then three bytes, with `at` staying on E2 until the character is
    // whole.
    if (at == end) end = std::min(file.size(), end + chunk);
    const LineDecoder::Step step =
        decoder.Feed(bytes + at, end - at, end < file.size(), out.data());
    d.text.append(reinterpret_cast<const char*>(out.data()), step.made);
    at += step.used;
    if (step.stop == LineDecoder::Stop::EndMark) {
      d.end_mark = true;
      d.end_mark_at = at;
      break;
    }
    // a character cut by the chunk's end: the next chunk joins it
    if (step.stop == LineDecoder::Stop::NeedBytes && at != end)
      end = std::min(file.size(), end + chunk);
  }
  // Finish runs after an end mark too, which is how the open line before the mark gets its line
  // feed. The counts are read after it so that they take in whatever it adds.
  const size_t made = decoder.Finish(out.data());
  d.text.append(reinterpret_cast<const char*>(out.data()), made);
  d.counts = decoder.counts();
  return d;
}

TEST(LineDecoder, FileBytesBecomeLines) {
  const std::string long_line(600, 'x');
  // 600 = 254 + 254 + 92, so there are three lines but two splits: the last line feed is the
  // file's own.
  const std::string split_600 =
      std::string(254, 'x') + "\n" + std::string(254, 'x') + "\n" + std::string(92, 'x') + "\n";
  struct Case {
    const char* what;
    std::string file;
    bool utf8;
    std::string text;
    uint32_t lines;
    uint32_t splits;
    uint32_t dropped;
    bool cr;
  };
  // The limit counts bytes in the text, not bytes in the file. After 253 x's the kept three-byte
  // character would reach 256 and moves whole to a new line, while C3 A9 becomes the single byte
  // 82 and fills column 254. A CR sets `cr` even where it is dropped, and in CR CR LF just the
  // first one counts as dropped.
  const Case cases[] = {
      {"LF", "ab\ncd\n", false, "ab\ncd\n", 2, 0, 0, false},
      {"CR LF", "ab\r\ncd\r\n", false, "ab\ncd\n", 2, 0, 0, true},
      {"a lone CR is dropped", "a\rb\n", false, "ab\n", 1, 0, 1, true},
      {"a CR before CR LF is dropped", "a\r\r\nb\n", false, "a\nb\n", 2, 0, 1, true},
      {"a CR at the end is dropped", "ab\r", false, "ab\n", 1, 0, 1, true},
      {"NUL is dropped", "a\0\0b\n"s, false, "ab\n", 1, 0, 2, false},
      {"0xFF is a blank", "a\xff\n", false, "a \n", 1, 0, 0, false},
      {"a last line gets its line feed", "ab", false, "ab\n", 1, 0, 0, false},
      {"an empty file is no line", "", false, "", 0, 0, 0, false},
      {"254 characters are one line", std::string(254, 'x') + "\n", false,
       std::string(254, 'x') + "\n", 1, 0, 0, false},
      {"255 are 254 and 1", std::string(255, 'x') + "\n", false, std::string(254, 'x') + "\nx\n", 2,
       1, 0, false},
      {"600 are cut twice", long_line, false, split_600, 3, 2, 0, false},
      {"tabs and control bytes stay", "\t\x01\x1b\n", false, "\t\x01\x1b\n", 1, 0, 0, false},
      {"cp437 keeps high bytes", "\xc3\xa9\n", false, "\xc3\xa9\n", 1, 0, 0, false},
      {"utf8: a character with a form is its byte", "caf\xc3\xa9\n", true, "caf\x82\n", 1, 0, 0,
       false},
      {"utf8: one without keeps its bytes", "\xe2\x80\x94\n", true, "\xe2\x80\x94\n", 1, 0, 0,
       false},
      {"utf8: a broken byte is itself", "\xc3x\n", true, "\xc3x\n", 1, 0, 0, false},
      {"utf8: a character cut by the end is its bytes", "ab\xe2\x80", true, "ab\xe2\x80\n", 1, 0, 0,
       false},
      {"utf8: a kept character past the limit goes whole to the next line",
       std::string(253, 'x') + "\xe2\x80\x94\n", true, std::string(253, 'x') + "\n\xe2\x80\x94\n",
       2, 1, 0, false},
      {"utf8: a character with a form counts one", std::string(253, 'x') + "\xc3\xa9\n", true,
       std::string(253, 'x') + "\x82\n", 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same values are expected for each size, as the result must not depend on where a block
    // ends. Size 1 separates each CR from its LF and cuts each multi-byte character.
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{512}}) {
      SCOPED_TRACE(chunk);
      const Decoded d = Decode(c.file, c.utf8, chunk);
      EXPECT_EQ(d.text, c.text);
      EXPECT_EQ(d.counts.lines, c.lines);
      EXPECT_EQ(d.counts.splits, c.splits);
      EXPECT_EQ(d.counts.dropped, c.dropped);
      EXPECT_EQ(d.counts.cr, c.cr);
    }
  }
}

TEST(LineDecoder, WithPiecesALongLineIsContinuedAndWithOwnEndsEachLineKeepsItsEnd) {
  const std::string x254(254, 'x');
  const std::string x92(92, 'x');
  struct Case {
    const char* what;
    std::string file;
    bool utf8;
    std::string pieces;  // under lf
    std::string own;     // under auto
  };
  // 0x1A LF ends a piece whose line goes on, and CR 0x1A LF ends a last line that had no end in
  // the file. Thus 300 x's without an end give 254 and 46 columns, with one mark of each kind
  // under auto. The NUL row is written as two literals because \x00b would be read as one escape.
  const Case cases[] = {
      {"a 600-column line", std::string(600, 'x') + "\n", false,
       x254 + "\x1a\n" + x254 + "\x1a\n" + x92 + "\n",
       x254 + "\x1a\n" + x254 + "\x1a\n" + x92 + "\n"},
      {"254 columns fit one line", x254 + "\r\n", false, x254 + "\n", x254 + "\r\n"},
      {"mixed ends", "a\r\nb\nc\r\n", false, "a\nb\nc\n", "a\r\nb\nc\r\n"},
      {"no last line end", "a\nb", false, "a\nb\n", "a\nb\r\x1a\n"},
      {"a long last line without an end", std::string(300, 'x'), false,
       x254 + "\x1a\n" + std::string(46, 'x') + "\n",
       x254 + "\x1a\n" + std::string(46, 'x') + "\r\x1a\n"},
      {"an end mark after the last line's text", "a\r\nb\x1a", false, "a\nb\n", "a\r\nb\r\x1a\n"},
      {"a lone CR and a CR CR LF", "a\rb\r\r\n", false, "ab\n", "ab\r\n"},
      // a character that does not fit whole begins the next piece
      {"a kept character at a piece's end", std::string(253, 'x') + "€y\n", true,
       std::string(253, 'x') + "\x1a\n€y\n", std::string(253, 'x') + "\x1a\n€y\n"},
      {"0xFF and NUL",
       "a\xff\x00"
       "b\r\n"s,
       false, "a b\n", "a b\r\n"},
  };
  for (const Case& c : cases) {
    for (const size_t chunk : {size_t{0}, size_t{1}, size_t{7}}) {
      SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
      const Decoded pieces = Decode(c.file, c.utf8, chunk, LineMarks::Pieces);
      EXPECT_EQ(pieces.text, c.pieces);
      const Decoded own = Decode(c.file, c.utf8, chunk, LineMarks::Own);
      EXPECT_EQ(own.text, c.own);
      EXPECT_EQ(own.counts.splits, 0u) << "nothing is split for good";
      // Pieces are the continued ones, so the 0x1A of a closing CR 0x1A LF is taken off again. For
      // the 300 x's without an end that is 2 - 1 = 1.
      EXPECT_EQ(own.counts.pieces,
                static_cast<uint32_t>(std::count(c.own.begin(), c.own.end(), '\x1a')) -
                    (c.own.ends_with("\r\x1a\n") ? 1 : 0));
    }
  }
}

TEST(LineDecoder, AnEndMarkEndsTheText) {
  const Decoded d = Decode(
      "ab\ncd\x1a"
      "ef\n",
      false);
  EXPECT_TRUE(d.end_mark);
  EXPECT_EQ(d.end_mark_at, 6u);  // the mark is taken, what follows is not
  EXPECT_EQ(d.text, "ab\ncd\n");
  EXPECT_EQ(d.counts.dropped, 0u);  // whether more follows is the file's to say
}

TEST(LineDecoder, StopsAtEveryLineEndAndTheSplitSaysSo) {
  const std::string file = std::string(300, 'x') + "\nab\n";
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  LineDecoder decoder(false);
  std::vector<uint8_t> out(kMostLineBytes);
  std::vector<std::pair<size_t, bool>> lines;  // bytes made, split
  size_t at = 0;
  while (at < file.size()) {
    const LineDecoder::Step step = decoder.Feed(bytes + at, file.size() - at, false, out.data());
    at += step.used;
    if (step.stop != LineDecoder::Stop::LineEnd) break;
    lines.emplace_back(step.made, step.split);
  }
  // The 300 x's give 254 plus the split's line feed, 255 bytes, then the other 46 plus the file's
  // own, 47. Only the first is a split.
  const std::vector<std::pair<size_t, bool>> expected = {{255, true}, {47, false}, {3, false}};
  EXPECT_EQ(lines, expected);
}

TEST(LineDecoder, APendingCrCarriesAcrossDecoders) {
  // the reader makes a decoder a segment; a CR at one segment's end is
  // judged by the next one's first byte
  struct Case {
    uint8_t next;
    uint32_t dropped;
  };
  // The constructor's second argument says that a CR is still pending. A line feed completes it to
  // CR LF and nothing is dropped; an x shows it stood alone, so it counts as dropped.
  for (const Case c : {Case{'\n', 0}, Case{'x', 1}}) {
    LineDecoder decoder(false, true);
    uint8_t out[kMostLineBytes];
    decoder.Feed(&c.next, 1, false, out);
    decoder.Finish(out);
    EXPECT_EQ(decoder.counts().dropped, c.dropped) << c.next;
  }
}

TEST(LineDecoder, ALineGivenBackCountsTowardsItsLength) {
  LineDecoder decoder(false);
  // 250 settled bytes leave room for four of the six y's, which makes the step 4 + 1 = 5 bytes
  // long. The split then begins a new line, so line_bytes is back at 0 while two y's are still to
  // be fed.
  const std::string settled(250, 'x');
  std::vector<uint8_t> out(kMostLineBytes);
  EXPECT_EQ(
      decoder.Resume(reinterpret_cast<const uint8_t*>(settled.data()), settled.size(), out.data()),
      250u);
  const std::string more = "yyyyyy\n";
  const LineDecoder::Step step =
      decoder.Feed(reinterpret_cast<const uint8_t*>(more.data()), more.size(), false, out.data());
  EXPECT_EQ(step.made, 5u);  // four more fit, then the split's line feed
  EXPECT_TRUE(step.split);
  EXPECT_EQ(decoder.line_bytes(), 0u);
}

}  // namespace
}  // namespace scrivon::testing
