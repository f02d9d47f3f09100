#include "options/directory_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "options/option_screen.h"
#include "options/options_context.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "screen/tones.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

constexpr int kLinesPerColumn = kDirectoryListLines / 2;
constexpr int kFirstListRow = 6;
constexpr uint8_t kRightColumn = 42;
// the first page gives its first line to the START bar
constexpr int kEntriesOnFirstPage = kDirectoryListLines - 1;

constexpr std::string_view kStartBar =
    "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD START OF DIRECTORY \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8";
constexpr std::string_view kEndBar =
    "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD END OF DIRECTORY \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xBE";
constexpr std::string_view kHeading = "  FILENAME     SIZE     DATE     TIME\n";
constexpr Template kSearchError =
    "Directory search terminated by I/O error. Press ENTER to continue.";
// the pattern takes the place of X:XXXXXXXX.XXX
constexpr Template kCaption = " Directory List of Files X:XXXXXXXX.XXX ";

static_assert(kStartBar.size() <= kDirectoryLineWidth && kEndBar.size() <= kDirectoryLineWidth);

// a list line as a template: its characters and a line feed
using ListLine = std::array<uint8_t, kDirectoryLineWidth + 1>;

struct DirectoryPage {
  std::array<ListLine, kDirectoryListLines> lines{};
  bool end_reached = false;
  bool io_error = false;
};

void PutDigits(uint32_t value, int width, uint8_t* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
}

void SetText(ListLine& line, std::string_view text) {
  line.fill(' ');
  std::copy(text.begin(), text.end(), line.begin());
  line[kDirectoryLineWidth] = kTemplateEnd;
}

// blank lines, the START bar on the first page, then one entry a line from
// those not shown on earlier pages, and the END bar after the last one. The
// directory is searched afresh for every page.
void BuildPage(OptionsContext& ed, int page, DirectoryPage& out) {
  out = DirectoryPage{};
  for (ListLine& line : out.lines) SetText(line, {});
  int line = 0;
  if (page == 1) SetText(out.lines[line++], kStartBar);

  DirectoryEntry entry;
  DosResult found = ed.dos.SearchFirst(ed.files.search_pattern, entry);
  const int shown_before = page == 1 ? 0 : kEntriesOnFirstPage + (page - 2) * kDirectoryListLines;
  for (int i = 0; i < shown_before && found == DosResult::Ok; ++i) {
    found = ed.dos.SearchNext(entry);
  }
  for (; line < kDirectoryListLines; ++line) {
    if (found != DosResult::Ok) {
      SetText(out.lines[line], kEndBar);
      out.end_reached = true;
      out.io_error = found == DosResult::DeviceError;
      return;
    }
    FormatDirectoryLine(entry, std::span<uint8_t, kDirectoryLineWidth>(out.lines[line].data(),
                                                                       kDirectoryLineWidth));
    // the search stops with the page: the next page looks again
    if (line + 1 < kDirectoryListLines) found = ed.dos.SearchNext(entry);
  }
}

void DrawPage(OptionsContext& ed, const DirectoryPage& page) {
  for (int i = 0; i < kDirectoryListLines; ++i) {
    const int row = kFirstListRow + i % kLinesPerColumn;
    const int column = i < kLinesPerColumn ? 1 : kRightColumn;
    SetCursor(ed, row, column);
    const ListLine& line = page.lines[i];
    PutTemplate(ed, std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
  }
}

// the title box with the pattern in its bottom edge, the headings and the
// separator bar
void DrawFrame(OptionsContext& ed) {
  MessageBuffer caption(kCaption);
  caption.FillFileName(ed.files.search_pattern);
  const RowText bottom = BoxBottom(caption.text());
  const ScreenItem items[] = {
      TemplateItem(1, 1, kBoxTop.view()),      TemplateItem(1, 2, kBoxTitle.view()),
      TemplateItem(1, 3, bottom.view()),       TemplateItem(1, 5, kHeading),
      TemplateItem(kRightColumn, 5, kHeading), TemplateItem(1, 24, kSeparatorBar.view()),
  };
  const ScreenItem* list[std::size(items) + 1] = {};
  for (size_t i = 0; i < std::size(items); ++i) list[i] = &items[i];
  ShowOptionScreen(ed, list);
}

// shows the page; a search that failed on a device error is told and
// waits for a key
void ShowPage(OptionsContext& ed, int page, DirectoryPage& out) {
  BuildPage(ed, page, out);
  DrawPage(ed, out);
  if (out.io_error) {
    // the I/O ERROR box took row 24
    SetCursor(ed, 24, 1);
    PutTemplate(ed, kSeparatorBar.view());
    ErrorMessage(ed, kSearchError);
    ReadKey(ed);
  }
}

bool IsCode(const Key& key, KeyCode code) { return !key.IsCharacter() && key.code == code; }

}  // namespace

void FormatDirectoryLine(const DirectoryEntry& entry,
                         std::span<uint8_t, kDirectoryLineWidth> line) {
  std::fill(line.begin(), line.end(), static_cast<uint8_t>(' '));
  uint8_t* out = line.data();
  std::copy_n(entry.name, 8, out);
  out[8] = '.';
  std::copy_n(entry.extension, 3, out + 9);

  // eight digits, at most six leading zeros blanked
  constexpr uint32_t kLargestSize = 99'999'999;
  PutDigits(std::min(entry.size, kLargestSize), 8, out + 13);
  for (int i = 13; i < 19 && out[i] == '0'; ++i) out[i] = ' ';

  const int year = entry.date >> 9;
  const int month = (entry.date >> 5) & 0x0F;
  const int day = entry.date & 0x1F;
  uint8_t* date = out + 23;
  PutDigits(static_cast<uint32_t>(month), 2, date);
  date[2] = '/';
  PutDigits(static_cast<uint32_t>(day), 2, date + 3);
  date[5] = '/';
  // past 1999 the year keeps its last two digits
  PutDigits(static_cast<uint32_t>((80 + year) % 100), 2, date + 6);

  if (entry.time == 0) return;
  const int hour = entry.time >> 11;
  const int minute = (entry.time >> 5) & 0x3F;
  uint8_t* time = out + 33;
  const int shown_hour = hour % 12 == 0 ? 12 : hour % 12;
  PutDigits(static_cast<uint32_t>(shown_hour), 2, time);
  time[2] = ':';
  PutDigits(static_cast<uint32_t>(minute), 2, time + 3);
  time[5] = hour < 12 ? 'a' : 'p';
}

void ShowDirectoryList(OptionsContext& ed) {
  if (ed.options.showing != OptionScreen::DirectoryList) {
    RunOptionScreensFrom(ed, OptionScreen::DirectoryList);
    return;
  }
  DrawFrame(ed);
  int page = 1;
  DirectoryPage shown;
  ShowPage(ed, page, shown);
  for (;;) {
    const Key key = ReadKey(ed);
    if (key.IsFunctionKey()) {
      if (RunOptionKey(ed, key.KeyNumber()) == option_key::kSwitch) return;
    } else if (IsCode(key, KeyCode::KeyScrollDown) && !shown.end_reached) {
      ShowPage(ed, ++page, shown);
    } else if (IsCode(key, KeyCode::KeyScrollUp) && page > 1) {
      ShowPage(ed, --page, shown);
    } else {
      ShortLowTone(ed);
    }
  }
}

void DirectoryCommand(OptionsContext& ed) {
  FilesState& files = ed.files;
  const ParamList& words = ed.commands.words;
  if (words.count == 2) {
    const ParsedName parsed = ed.dos.ParseFileName(words[2].view(), files.search_pattern);
    if (parsed.result == ParseResult::InvalidDrive || files.search_pattern.name[0] == ' ') {
      ErrorMessage(ed, parsed.result == ParseResult::InvalidDrive ? kInvalidDriveMessage
                                                                  : kInvalidNameMessage);
      files.search_pattern_set = false;
      return;
    }
  } else if (!files.search_pattern_set) {
    files.search_pattern = FileControlBlock{};
    DosName every;
    every.fill('?');
    files.search_pattern.SetName(every);
  }
  files.search_pattern_set = true;
  ShowDirectoryList(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
}

}  // namespace scrivon
