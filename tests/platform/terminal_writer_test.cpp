// The terminal writer's bytes, played on a small model of a terminal that
// knows the few sequences it is given, leave the terminal showing exactly the
// screen memory: after scrolls of whole runs of rows, scattered changes,
// attribute changes and glyphs of several bytes.
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// an attribute is set by ESC [ n z, which the model alone understands
std::string AttributeSequence(int attribute) { return "\x1b[" + std::to_string(attribute) + "z"; }

class TerminalModel {
 public:
  TerminalModel(int rows, int columns)
      : rows_(rows),
        columns_(columns),
        cells_(static_cast<size_t>(rows * columns)),
        bottom_(rows - 1) {}

  // plays `bytes`; false (with a note of why) at a sequence it does not know
  bool Play(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        if (!Escape(bytes, i)) return false;
        continue;
      }
      if (b == '\n') {
        if (row_ == bottom_) {
          ScrollUp(1);
        } else if (row_ < rows_ - 1) {
          ++row_;
        }
        ++i;
        continue;
      }
      // one UTF-8 character
      size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (column_ >= columns_) return Fail("a glyph past the last column");
      cells_[row_ * columns_ + column_] = {std::string(bytes.substr(i, length)), attribute_};
      ++column_;
      i += length;
    }
    return true;
  }

  std::string glyph(int cell) const { return cells_[cell].glyph; }
  int attribute(int cell) const { return cells_[cell].attribute; }
  int cursor() const { return row_ * columns_ + column_; }
  const std::string& why() const { return why_; }
  int scrolls() const { return scrolls_; }

 private:
  struct ModelCell {
    std::string glyph = "?";
    int attribute = -1;
  };

  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  bool Escape(std::string_view bytes, size_t& i) {
    if (bytes.substr(i, 3) == "\x1b(B") {
      i += 3;
      return true;
    }
    if (bytes.substr(i, 2) == "\x1bM") {
      if (row_ == top_) {
        ScrollDown(1);
      } else if (row_ > 0) {
        --row_;
      }
      i += 2;
      return true;
    }
    if (bytes.substr(i, 2) != "\x1b[") return Fail("an unknown escape");
    size_t at = i + 2;
    std::vector<int> numbers{0};
    while (at < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[at])) || bytes[at] == ';')) {
      if (bytes[at] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[at] - '0');
      }
      ++at;
    }
    if (at >= bytes.size()) return Fail("a sequence cut short");
    const char final = bytes[at];
    i = at + 1;
    const auto number = [&numbers](size_t k, int otherwise) {
      return k < numbers.size() && numbers[k] != 0 ? numbers[k] : otherwise;
    };
    switch (final) {
      case 'H':
        row_ = number(0, 1) - 1;
        column_ = number(1, 1) - 1;
        return true;
      case 'J':
        for (ModelCell& cell : cells_) cell = {" ", attribute_};
        return true;
      case 'm': attribute_ = -1; return true;
      case 'z': attribute_ = numbers[0]; return true;
      case 'r':
        top_ = number(0, 1) - 1;
        bottom_ = number(1, rows_) - 1;
        row_ = column_ = 0;
        return true;
      case 'S': ScrollUp(number(0, 1)); return true;
      case 'T': ScrollDown(number(0, 1)); return true;
      default: return Fail(std::string("an unknown sequence ending in ") + final);
    }
  }

  void ScrollUp(int n) {
    ++scrolls_;
    for (int r = top_; r <= bottom_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        cells_[r * columns_ + c] =
            r + n <= bottom_ ? cells_[(r + n) * columns_ + c] : ModelCell{" ", -1};
      }
    }
  }

  void ScrollDown(int n) {
    ++scrolls_;
    for (int r = bottom_; r >= top_; --r) {
      for (int c = 0; c < columns_; ++c) {
        cells_[r * columns_ + c] =
            r - n >= top_ ? cells_[(r - n) * columns_ + c] : ModelCell{" ", -1};
      }
    }
  }

  int rows_;
  int columns_;
  std::vector<ModelCell> cells_;
  int row_ = 0;
  int column_ = 0;
  int top_ = 0;
  int bottom_;
  int attribute_ = -1;
  int scrolls_ = 0;
  std::string why_;
};

// the writer shows the screen memory's top left rows by columns on a
// terminal of that size
class TerminalWriterSize : public ::testing::TestWithParam<std::pair<int, int>> {};

// a writer for the model terminal of rows by columns
void ConfigureForModel(TerminalWriter& writer, int rows, int columns) {
  TerminalCapabilities caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.csr = "\x1b[%i%p1%d;%p2%dr";
  caps.indn = "\x1b[%p1%dS";
  caps.rin = "\x1b[%p1%dT";
  caps.ind = "\n";
  caps.ri = "\x1bM";
  caps.clear = "\x1b[H\x1b[2J";
  caps.sgr0 = "\x1b(B\x1b[m";
  std::array<ShownAttribute, 256> styles;
  for (int a = 0; a < 256; ++a) styles[a].full = AttributeSequence(a);
  caps.rows = rows;
  caps.width = columns;
  writer.Configure(caps, styles);
  writer.SetSize(rows, columns);
}

TEST_P(TerminalWriterSize, TheTerminalShowsTheScreenAfterEveryUpdate) {
  const auto [rows, columns] = GetParam();
  const auto at = [](int r, int c) { return r * kMaxScreenColumns + c; };
  TerminalWriter writer;
  ConfigureForModel(writer, rows, columns);
  TerminalModel terminal(rows, columns);

  std::mt19937 random(15);
  const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  ScreenMemory cells;
  for (Cell& cell : cells) cell = Cell{static_cast<uint8_t>('a' + pick(26)), 0x07};
  for (int update = 0; update < 400; ++update) {
    SCOPED_TRACE("update " + std::to_string(update));
    switch (pick(4)) {
      case 0: {
        // a run of rows moves up or down by some rows, the rows it leaves
        // get new text, as a page or a scroll does
        const int top = pick(rows - 4);
        const int bottom = top + 3 + pick(rows - top - 3);
        const int n = 1 + pick(bottom - top);
        const bool up = pick(2) == 0;
        ScreenMemory moved = cells;
        for (int r = top; r <= bottom; ++r) {
          const int from = up ? r + n : r - n;
          for (int c = 0; c < columns; ++c) {
            moved[at(r, c)] =
                from >= top && from <= bottom
                    ? cells[at(from, c)]
                    : Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(4) + 7)};
          }
        }
        cells = moved;
        break;
      }
      case 1:
        // scattered cells, some of them with glyphs of several bytes
        for (int k = pick(40); k >= 0; --k) {
          cells[at(pick(rows), pick(columns))] =
              Cell{static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(0x07 + pick(3))};
        }
        break;
      case 2:
        // one row takes another attribute
        for (int c = 0, r = pick(rows); c < columns; ++c) {
          cells[at(r, c)].attribute = static_cast<uint8_t>(0x0F + pick(2));
        }
        break;
      default: break;  // nothing changes: at most the cursor moves
    }
    const int cursor_row = pick(rows);
    const int cursor_column = pick(columns);
    std::string out;
    writer.Update(cells, at(cursor_row, cursor_column), out);
    ASSERT_TRUE(terminal.Play(out)) << terminal.why();
    for (int i = 0; i < rows * columns; ++i) {
      const Cell& want = cells[at(i / columns, i % columns)];
      ASSERT_EQ(terminal.glyph(i), Cp437Glyph(want.character)) << "cell " << i;
      ASSERT_EQ(terminal.attribute(i), want.attribute) << "cell " << i;
    }
    EXPECT_EQ(terminal.cursor(), cursor_row * columns + cursor_column);
  }
  // the moves of runs of rows were scrolls of the terminal
  EXPECT_GT(terminal.scrolls(), 40);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalWriterSize,
                         ::testing::Values(std::pair{25, 80}, std::pair{24, 80}, std::pair{43, 132},
                                           std::pair{100, 262}));

// the text's table bytes show as its characters, also where a cell kept its
// byte while the byte took a character, and the cells after one stay in
// their columns
TEST(TerminalWriterTable, TableBytesShowAsTheirCharacters) {
  TerminalWriter writer;
  ConfigureForModel(writer, 25, 80);
  TerminalModel terminal(25, 80);
  ScreenMemory cells;
  for (Cell& cell : cells) cell = Cell{' ', 0x07};
  const std::string_view row = "it\x01s \x03 and \x01";
  for (size_t c = 0; c < row.size(); ++c)
    cells[kMaxScreenColumns + c] = Cell{static_cast<uint8_t>(row[c]), 0x07};
  const auto shown = [&terminal] {
    std::string text;
    for (int c = 0; c < 12; ++c) text += terminal.glyph(80 + c);
    return text;
  };
  CharTable table;
  table.Add(U'\u2019');
  std::string out;
  writer.SetTable(table);
  writer.Update(cells, 0, out);
  ASSERT_TRUE(terminal.Play(out)) << terminal.why();
  EXPECT_EQ(shown(), "it\u2019s \u2665 and \u2019");
  // the second byte takes a character: its cell is drawn again
  table.Add(U'\u2014');
  out.clear();
  writer.SetTable(table);
  writer.Update(cells, 0, out);
  ASSERT_TRUE(terminal.Play(out)) << terminal.why();
  EXPECT_EQ(shown(), "it\u2019s \u2014 and \u2019");
  // a table of the next text: the bytes are glyphs again
  out.clear();
  writer.SetTable(CharTable{});
  writer.Update(cells, 0, out);
  ASSERT_TRUE(terminal.Play(out)) << terminal.why();
  EXPECT_EQ(shown(), "it\u263As \u2665 and \u263A");
}

}  // namespace
}  // namespace scrivon
