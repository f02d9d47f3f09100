#include "options/directory_list.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"
#include "screen/tones.h"

namespace scrivon::testing {
namespace {

constexpr ToneRecord kRefusal{kLowToneDivisor, kShortToneUnits};

const std::string kStartBar =
    "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD START OF DIRECTORY \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8";
const std::string kEndBar =
    "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD END OF DIRECTORY \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xBE";

DirectoryEntry Entry(const char* name, const char* extension, uint32_t size, int year, int month,
                     int day, int hour, int minute, int second = 0) {
  DirectoryEntry e;
  // the name buffers hold no terminating NUL: the padded text is copied in
  char padded[12];
  std::snprintf(padded, sizeof padded, "%-8s%-3s", name, extension);
  std::copy_n(padded, 8, e.name);
  std::copy_n(padded + 8, 3, e.extension);
  e.size = size;
  e.date = static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
  e.time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
  return e;
}

std::string Line(const DirectoryEntry& entry) {
  std::array<uint8_t, kDirectoryLineWidth> line{};
  FormatDirectoryLine(entry, line);
  return std::string(line.begin(), line.end());
}

TEST(DirectoryLineTest, NameSizeDateAndTime) {
  struct Case {
    DirectoryEntry entry;
    const char* line;
  };
  const Case cases[] = {
      // a 5-byte file shows two digits; 13:07 is 01:07p
      {Entry("LETTER", "TXT", 5, 1987, 3, 9, 13, 7), "LETTER  .TXT       05  03/09/87  01:07p"},
      {Entry("EMPTY", "", 0, 1980, 1, 1, 0, 1), "EMPTY   .          00  01/01/80  12:01a"},
      {Entry("BIG", "DAT", 12345678, 1999, 12, 31, 12, 0),
       "BIG     .DAT 12345678  12/31/99  12:00p"},
      {Entry("A", "B", 1234, 1989, 10, 22, 11, 59), "A       .B       1234  10/22/89  11:59a"},
      {Entry("LATE", "LOG", 100, 1991, 6, 1, 23, 45), "LATE    .LOG      100  06/01/91  11:45p"},
      // a stored time of 0 shows no time
      {Entry("MIDNITE", "X", 7, 1985, 5, 5, 0, 0), "MIDNITE .X         07  05/05/85        "},
      // after 1999 the year keeps two digits
      {Entry("NEW", "TXT", 42, 2024, 2, 29, 9, 5), "NEW     .TXT       42  02/29/24  09:05a"},
      // sizes beyond eight digits stay inside their field
      {Entry("HUGE", "ISO", 4000000000u, 2001, 1, 2, 14, 30),
       "HUGE    .ISO 99999999  01/02/01  02:30p"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.entry), c.line);
}

// the list through DIR on the command line of a running editor
class DirectoryListTest : public ::testing::Test {
 protected:
  void StartWithFiles(int count) {
    for (int i = 1; i <= count; ++i) s.WriteFile(Name(i), "x\n");
    s.WriteFile("a.txt", "line\n");
    s.Start({"a.txt"});
  }
  static std::string Name(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.dat", i);
    return name;
  }
  // list line i (0 to 35) of the page shown, 39 characters
  std::string ListLine(int i) const {
    const int row = 6 + i % 18;
    const int column = i < 18 ? 1 : 42;
    return s.Cells(row, column, column + kDirectoryLineWidth - 1);
  }
  static std::string NameCells(int i) {
    char cells[16];
    std::snprintf(cells, sizeof cells, "F%02d     .DAT", i);
    return cells;
  }
  void ExpectBlankFrom(int first) const {
    for (int i = first; i < kDirectoryListLines; ++i) {
      EXPECT_EQ(ListLine(i), std::string(kDirectoryLineWidth, ' ')) << "line " << i;
    }
  }

  Session s;
};

TEST_F(DirectoryListTest, ThirtyFiveFilesFillThePageAfterTheStartBar) {
  StartWithFiles(35);
  s.Keys("<F2>dir f*.dat<Enter>");
  EXPECT_NE(s.Row(3).find(" Directory List of Files F???????.DAT "), std::string::npos)
      << s.Screen();
  EXPECT_EQ(s.Cells(5, 1, 37), "  FILENAME     SIZE     DATE     TIME");
  EXPECT_EQ(s.Cells(5, 42, 78), "  FILENAME     SIZE     DATE     TIME");
  EXPECT_EQ(ListLine(0).substr(0, kStartBar.size()), kStartBar) << s.Screen();
  for (int i = 1; i <= 35; ++i) EXPECT_EQ(ListLine(i).substr(0, 13), NameCells(i) + " ");
  EXPECT_EQ(ListLine(1).substr(13, 8), "      02");

  s.Keys("<PgDn>");
  EXPECT_EQ(ListLine(0).substr(0, kEndBar.size()), kEndBar) << s.Screen();
  ExpectBlankFrom(1);
  s.Tones();
  // nothing lies beyond the END bar
  s.Keys("<PgDn>");
  EXPECT_EQ(s.Tones(), std::vector<ToneRecord>{kRefusal});
  EXPECT_EQ(ListLine(0).substr(0, kEndBar.size()), kEndBar);
}

TEST_F(DirectoryListTest, FortyFilesGoOnToPageTwoAndBack) {
  StartWithFiles(40);
  s.Keys("<F2>dir f*.dat<Enter>");
  EXPECT_EQ(ListLine(35).substr(0, 12), NameCells(35));
  s.Tones();
  s.Keys("<PgUp>");
  EXPECT_EQ(s.Tones(), std::vector<ToneRecord>{kRefusal});
  EXPECT_EQ(ListLine(0).substr(0, kStartBar.size()), kStartBar);

  s.Keys("<PgDn>");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ListLine(i).substr(0, 12), NameCells(36 + i)) << i;
  EXPECT_EQ(ListLine(5).substr(0, kEndBar.size()), kEndBar);
  ExpectBlankFrom(6);

  s.Keys("<PgUp>");
  EXPECT_EQ(ListLine(0).substr(0, kStartBar.size()), kStartBar);
  EXPECT_EQ(ListLine(1).substr(0, 12), NameCells(1));
  EXPECT_EQ(ListLine(35).substr(0, 12), NameCells(35));

  // other keys are refused; RETURN goes back to the text
  s.Keys("q<Enter>");
  EXPECT_EQ(s.Tones(), (std::vector<ToneRecord>{kRefusal, kRefusal}));
  s.Keys("<F10>");
  EXPECT_EQ(s.Row(3).find("Directory List"), std::string::npos) << s.Screen();
  EXPECT_NE(s.Screen().find("line"), std::string::npos);
}

TEST_F(DirectoryListTest, NoMatchShowsBothBars) {
  StartWithFiles(0);
  s.Keys("<F2>dir *.zzz<Enter>");
  EXPECT_EQ(ListLine(0).substr(0, kStartBar.size()), kStartBar) << s.Screen();
  EXPECT_EQ(ListLine(1).substr(0, kEndBar.size()), kEndBar);
  ExpectBlankFrom(2);
}

TEST_F(DirectoryListTest, SizeDateAndTimeOfRealFiles) {
  s.WriteFile("five.dat", "hello");
  s.WriteFile("noon.dat", "");
  s.WriteFile("zero.dat", "abc\n");
  const auto set_time = [&](const char* name, int hour, int minute) {
    std::tm when{};
    when.tm_year = 1991 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 4;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_isdst = -1;
    const utimbuf times{std::mktime(&when), std::mktime(&when)};
    const std::string path = s.dir() + "/" + name;
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  };
  set_time("five.dat", 13, 7);
  set_time("noon.dat", 12, 30);
  set_time("zero.dat", 0, 0);
  s.WriteFile("a.txt", "line\n");
  s.Start({"a.txt"});
  s.Keys("<F2>dir *.dat<Enter>");
  EXPECT_EQ(ListLine(1), "FIVE    .DAT       05  07/04/91  01:07p") << s.Screen();
  EXPECT_EQ(ListLine(2), "NOON    .DAT       00  07/04/91  12:30p");
  EXPECT_EQ(ListLine(3), "ZERO    .DAT       04  07/04/91        ");
}

// the FILES key of a session started from the command line: no pattern is
// set, so the list is refused; once DIR has set one, FILES shows its list
TEST_F(DirectoryListTest, FilesKeyNeedsAPattern) {
  StartWithFiles(2);
  const std::string text_row = s.Row(2);
  s.Keys("<F1><F8>");
  EXPECT_EQ(s.RowTrimmed(25), "ERROR: File specification is NOT defined.") << s.Screen();
  EXPECT_EQ(s.Attr(25, 1), 0x4F) << "the ERROR: label";
  EXPECT_EQ(s.Attr(25, 8), 0x17) << "the text";
  EXPECT_EQ(s.Row(2), text_row) << "the text stays on the screen";
  EXPECT_EQ(s.editor().options.showing, OptionScreen::Leave);
  // back to key set 0; DIR sets the pattern and shows its list, RETURN
  // leaves it; from then on FILES shows the list of that pattern
  s.Keys("<F1><F1><F1><F2>dir *.dat<Enter>");
  ASSERT_EQ(ListLine(1).substr(0, 12), NameCells(1)) << s.Screen();
  s.Keys("<F10>");
  ASSERT_EQ(s.Row(2), text_row) << s.Screen();
  s.Keys("<F1><F8>");
  EXPECT_EQ(s.Cells(3, 21, 55), " Directory List of Files ????????.D") << s.Screen();
  EXPECT_EQ(ListLine(2).substr(0, 12), NameCells(2));
}

TEST_F(DirectoryListTest, DeviceErrorEndsThePage) {
  StartWithFiles(10);
  // the fourth look at the directory fails; P gives the request up
  s.editor().dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Search, FaultPlan::kAnyDrive, 4, EIO));
  s.Keys("<F2>dir f*.dat<Enter>");
  ASSERT_NE(s.Row(24).find("I/O ERROR"), std::string::npos) << s.Screen();
  s.Keys("p");
  EXPECT_EQ(s.RowTrimmed(25),
            "ERROR: Directory search terminated by I/O error. Press ENTER to continue.")
      << s.Screen();
  EXPECT_EQ(ListLine(3).substr(0, 12), NameCells(3));
  EXPECT_EQ(ListLine(4).substr(0, kEndBar.size()), kEndBar);
  EXPECT_EQ(s.Cells(24, 1, 2), "\xCC\xCD");
  s.Tones();
  // the key that continues is taken; the end of the list is then reached
  s.Keys("<Enter>");
  EXPECT_EQ(s.RowTrimmed(25).find("ERROR"), std::string::npos);
  EXPECT_TRUE(s.Tones().empty());
  s.Keys("<PgDn>");
  EXPECT_EQ(s.Tones(), std::vector<ToneRecord>{kRefusal});
}

}  // namespace
}  // namespace scrivon::testing
