/*
 * Prints the text line by line, splits it into pages and runs the printing function keys.
 * PrintText sets the page range and the keys, RunPrint goes round once for each copy, and
 * PrintCopy loads each line, hands it to PrintLine and then polls the keyboard. Line feeds are
 * counted in AdvanceLine, which calls EndPage when the page is used up; EndPage puts out the
 * footer, raises the page number and begins the next page. All of them share the PrintState in
 * ed.files.print, so a key handler steers the loop by changing control or next_line there between
 * two lines.
 */
#include "files/print.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "files/file_slot.h"
#include "files/files_context.h"
#include "files/print_forms.h"
#include "files/print_state.h"
#include "files/print_tags.h"
#include "files/printer_output.h"
#include "files/printer_table.h"
#include "platform/console.h"
#include "platform/pc_keys.h"
#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/number_field.h"
#include "screen/tones.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

using namespace std::literals;
namespace pt = printer_table;

constexpr Template kNoText = "There is NO text to print.\n"sv;

constexpr int kPrintKeySet = 3;
constexpr int kKeysPerSet = 10;
// the text area scrolls by this many lines to follow the printing
constexpr int kFollowStep = 12;

PrintState& Print(FilesContext& ed) { return ed.files.print; }

// Pages passed over on the way to the start page do not count as past the end.
bool PastEndPage(const PrintState& p) {
  return !p.Has(print_flag::kSkipping) && p.page_number > p.end_page;
}

// Packs the digits to the left and fills up with NUL, so page 12 gives '1', '2' and three NULs.
// The fill matters because all five bytes are rewritten and no digit of an older, longer number
// stays behind.
void RebuildPageNumberText(PrintState& p) {
  std::array<uint8_t, 5> digits{};
  FormatNumber5(p.page_number, std::span<uint8_t, 5>(digits));
  int n = 0;
  for (uint8_t d : digits) {
    if (d != ' ') p.page_number_text[n++] = d;
  }
  while (n < 5) p.page_number_text[n++] = 0;
}

// one title line: the page number in its field, its modes, its text and a
// new line
void SendTitleLine(FilesContext& ed, TitleLine& line) {
  PrintState& p = Print(ed);
  // The number is written into the stored title text itself, over that of the page before.
  // number_width must not exceed the five bytes of page_number_text.
  std::copy_n(p.page_number_text.begin(), line.number_width,
              line.text.begin() + line.number_position);
  ApplyModes(ed, line.modes);
  SendBytes(ed, line.text.data(), line.length);
  SendNewLine(ed);
}

void PrintHeader(FilesContext& ed) {
  RunningTitle& header = Print(ed).header;
  if (!header.Active()) return;
  for (int i = 0; i < 2; ++i) {
    if (!header.Has(i == 0 ? RunningTitle::kLine1 : RunningTitle::kLine2)) continue;
    SendTitleLine(ed, header.lines[i]);
    // Header lines are charged to the page body, because ComputePageBody sets no room aside for
    // them.
    AdvanceLine(ed);
  }
  for (int m = 0; m < header.margin; ++m) {
    SendNewLine(ed);
    AdvanceLine(ed);
  }
}

void PrintFooter(FilesContext& ed) {
  PrintState& p = Print(ed);
  RunningTitle& footer = p.footer;
  if (!footer.Active()) return;
  // The unused rest of the page is passed over first, so the footer stands at the same height on a
  // short page: with 36 units left, an advance of 12 and a margin of 2, that is 3 + 2 = 5 line
  // feeds. They are not counted, as the callers set units_left anew afterwards. A zero advance
  // must not reach the division.
  const int down = (p.line_advance != 0 ? p.units_left / p.line_advance : 0) + footer.margin;
  for (int i = 0; i < down; ++i) SendNewLine(ed);
  for (int i = 0; i < 2; ++i) {
    if (footer.Has(i == 0 ? RunningTitle::kLine1 : RunningTitle::kLine2)) {
      SendTitleLine(ed, footer.lines[i]);
    }
  }
}

// ---------------------------------------------------------------------------
// the text area during printing

ScreenRow RowShowing(FilesContext& ed, TextPos line) {
  // Rows count from 1, so row 0 can stand for a line that is not on the screen.
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* record = RowAt(ed, r).line;
    if (IsTextLine(record) && record->text_position == line) return r;
  }
  return ScreenRow{0};
}

// the line being printed is shown, with the cursor row on it
void FollowPrinting(FilesContext& ed, TextPos line) {
  ScreenRow row = RowShowing(ed, line);
  if (row == 0) {
    // The rows are built again from twelve lines further up, so the lines just printed stay in
    // view and the next ones need no new scroll.
    RebuildRows(ed, ScreenRow{1}, SkipLinesBack(ed.text.buffer, line, kFollowStep).position);
    row = RowShowing(ed, line);
  }
  ed.text.CursorRow = row != 0 ? row : ScreenRow{1};
  HighlightCurrentRow(ed);
}

// ---------------------------------------------------------------------------
// the keyboard between printed lines

// the key number of an F1-F10 press in the current key set; 0 for any
// other key
int PolledKeyNumber(const FilesContext& ed, KeyPress raw) {
  // A function key carries no character, only a scan code. With CurrentKeySet 2, F3 gives 2 + 1 +
  // 20 = 23.
  if (raw.character != 0 || raw.scan < scan::kF1 || raw.scan >= scan::kF1 + kKeysPerSet) return 0;
  return raw.scan - scan::kF1 + 1 + kKeysPerSet * ed.ui.CurrentKeySet;
}

// true when the key ran a printing function
bool HandlePolledKey(FilesContext& ed, KeyPress raw) {
  ClearMessage(ed);
  const int key_number = PolledKeyNumber(ed, raw);
  if (key_number == 0 || !KeyEnabled(ed, key_number)) {
    ShortLowTone(ed);
    return false;
  }
  RunKey(ed, key_number);
  // Keys typed while the function ran are dropped, so they are not taken as commands for the lines
  // that follow.
  DiscardTypeAhead(ed);
  return true;
}

// the keys typed while the last line printed; true when the print is to be
// cancelled
bool PollKeyboard(FilesContext& ed) {
  // Keys that run nothing are used up with a tone; the first one that runs a function ends the
  // polling. STOP does its waiting inside StopKey, so control is no longer Stopped when the result
  // is taken.
  while (WatchToggles(ed)) {
    if (HandlePolledKey(ed, ed.console.ReadKey())) break;
  }
  return Print(ed).control == PrintControl::Cancelled;
}

// ---------------------------------------------------------------------------
// PRINT

void SetPrintingKeys(FilesContext& ed, bool printing) {
  for (FunctionId f :
       {FunctionId::Keys3, FunctionId::Prints, FunctionId::Space, FunctionId::Eject}) {
    if (printing) {
      DisableFunction(ed, f);
    } else {
      EnableFunction(ed, f);
    }
  }
  for (FunctionId f : {FunctionId::Stop, FunctionId::CancelPrint}) {
    if (printing) {
      EnableFunction(ed, f);
    } else {
      DisableFunction(ed, f);
    }
  }
  // START and RESET are enabled only while StopKey waits, so they are turned off here at the end
  // but not turned on at the beginning.
  if (!printing) {
    DisableFunction(ed, FunctionId::Start);
    DisableFunction(ed, FunctionId::Reset);
  }
}

// Puts the state back to the top of the text for each copy. The page number starts at 0 because
// the first EndPage raises it to 1, and the titles are emptied so that a copy does not begin with
// those the one before ended with.
void StartCopy(FilesContext& ed) {
  PrintState& p = Print(ed);
  ed.session.edit_mode = EditMode::Text;
  p.header = RunningTitle{};
  p.footer = RunningTitle{};
  p.page_number = 0;
  RebuildPageNumberText(p);
  p.printing_with_tags = true;
  p.next_line = kTextStart;
  p.current_line = kTextStart;
  p.snapshot = PageSnapshot{kTextStart, p.current, p.header, p.footer};
  p.Set(print_flag::kSkipping | print_flag::kPageStartPending);
}

// the buffer written out (dropped in a read-only session) and the next
// segment of the input read; false when there is none or it cannot be had
bool NextSegment(FilesContext& ed) {
  const FileSlot& in = ed.files.Input();
  TextBuffer& buf = ed.text.buffer;
  if (in.Has(FileSlot::NewFile) || in.Has(FileSlot::AtEnd)) return false;
  // The rows refer to lines that are about to leave the buffer, so they are given up first and
  // built again on both ways out below.
  ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
  if (ed.profile.ReadOnly()) {
    CloseGap(ed.text.buffer, buf.text_end, buf.text_end, ChangeKind::File);
    ForgetUndoHistory(ed);
  } else if (!WriteOutputLines(ed, std::nullopt) || buf.text_end != kTextStart) {
    // lines that stayed (the writer caught up with the input in place)
    // would be printed twice
    RebuildRows(ed, ScreenRow{1}, kTextStart);
    return false;
  }
  // Reading may bring no lines at all; PrintCopy then finds next_line at the text's end and asks
  // for a segment again.
  ReadInputLines(ed, kAllLines);
  PrintState& p = Print(ed);
  p.next_line = kTextStart;
  // the start of a page begun in the segment before is gone
  p.snapshot.page_start_line = kTextStart;
  RebuildRows(ed, ScreenRow{1}, kTextStart);
  return true;
}

// The ends differ in what is still to be done: at PageLimit EndPage has already finished the last
// page, at EndOfText the footer and form feed are still due, and Cancel also gives up the
// remaining copies. A line that cannot be loaded counts as EndOfText.
enum class CopyEnd : uint8_t { PageLimit, EndOfText, Cancel };

CopyEnd PrintCopy(FilesContext& ed) {
  PrintState& p = Print(ed);
  const TextBuffer& buf = ed.text.buffer;
  for (;;) {
    p.current_line = p.next_line;
    if (p.current_line >= buf.text_end) {
      if (!NextSegment(ed)) return CopyEnd::EndOfText;
      continue;
    }
    const LoadResult loaded = LoadLine(ed, p.current_line);
    if (loaded.status != LoadStatus::Loaded) return CopyEnd::EndOfText;
    // Set before the line prints, since EndPage reads next_line for its snapshot when this line
    // fills the page. ResetKey, run from PollKeyboard, may set it back to the start of the page,
    // and the next round goes on from there.
    p.next_line = SkipLinesForward(ed.text.buffer, p.current_line, 1).position;
    FollowPrinting(ed, p.current_line);
    // The first page is begun only at the first line that is more than tags, so the tags above it
    // have run before the first header is printed.
    if (p.Has(print_flag::kPageStartPending) && !IsTagOnlyLine(*loaded.record)) {
      p.Clear(print_flag::kPageStartPending);
      EndPage(ed);
    }
    const bool printed = PrintLine(ed, *loaded.record);
    // Freed before any of the returns below, whether or not the line was printed.
    FreeRecord(ed.text, loaded.record);
    // a stop signal ends the print as CANCEL does; the next key read leaves
    if (!printed || PollKeyboard(ed) || StopPending(ed)) return CopyEnd::Cancel;
    if (p.page_number > p.end_page) return CopyEnd::PageLimit;
  }
}

void FinishPrint(FilesContext& ed) {
  PrintState& p = Print(ed);
  p.Clear(print_flag::kSkipping | print_flag::kPageStartPending);
  p.header = RunningTitle{};
  p.footer = RunningTitle{};
  // Computed after the footer is emptied, because an active footer takes lines from the body.
  ComputePageBody(ed);
  p.units_left = p.page_body;
  p.start_page = 0;
  // The full 16-bit range, so that lines printed later by PrintLines or the keys are not held to
  // the range of this PRINT.
  p.end_page = 65535;
  p.printing_with_tags = false;
  p.control = PrintControl::Running;
  SetPrintingKeys(ed, false);
  ShowKeySet(ed, p.saved_key_set);
  ed.text.CursorRow = ScreenRow{1};
  ed.session.edit_mode = EditMode::Command;
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
}

void RunPrint(FilesContext& ed) {
  PrintState& p = Print(ed);
  for (;;) {
    StartCopy(ed);
    const CopyEnd end = PrintCopy(ed);
    if (end == CopyEnd::Cancel) {
      ApplyDefaultModes(ed);
      PrintFooter(ed);
      SendFormFeed(ed);
      return;
    }
    if (end == CopyEnd::EndOfText) {
      PrintFooter(ed);
      ApplyDefaultModes(ed);
      SendFormFeed(ed);
      // the paper is at the top of a sheet: a further copy must not eject
      // another one
      ComputePageBody(ed);
      p.units_left = p.page_body;
    }
    // Lowered before it is tested, so the count must start at 1 or more: 2 goes round once more, 1
    // returns here.
    if (--p.copies_left == 0) return;
    if (end == CopyEnd::PageLimit) ApplyDefaultModes(ed);
  }
}

// the bytes of a record up to its line feed (or its whole field)
int RecordEnd(const LineRecord& record) {
  const int bytes = record.FieldBytes();
  int end = 0;
  while (end < bytes && record.data[end] != kLineFeed) ++end;
  return end;
}

// Sends the record byte by byte; the order of the cases matters, as a form feed or tag must be
// caught before its byte is taken as a character. A false result means the printing was given up,
// while reaching the end of the page range is a normal end and returns true.
bool PrintLineBytes(FilesContext& ed, const LineRecord& record) {
  PrintState& p = Print(ed);
  const int end = RecordEnd(record);
  int i = 0;
  while (i < end) {
    const uint8_t b = record.data[i];
    if (b == 0x0C) {
      EndPage(ed);
      ++i;
      // The form feed finished the last wanted page, so the rest of the line is not sent.
      if (PastEndPage(p)) return true;
    } else if (b == kTagOpen && p.printing_with_tags) {
      const TagRun run = RunTag(ed, {record.data.data() + i, static_cast<size_t>(end - i)});
      if (!run.sent) return false;
      i += run.consumed;
      if (PastEndPage(p)) return true;
    } else if (const char32_t own = ed.session.table.CharacterOf(b); own != 0) {
      // a character of the text's table: its nearest plain form
      const std::string_view form = PrintedForm(own);
      const auto* bytes = reinterpret_cast<const uint8_t*>(form.data());
      if (GraphicPrintingOn(ed)) {
        // Graphic printing collects one character per text byte, so only the first byte of the
        // form is used; otherwise each byte of the form is sent and takes a column.
        if (!CollectGraphicCharacter(ed, bytes[0], static_cast<uint16_t>(i + 1))) return false;
      } else {
        for (size_t k = 0; k < form.size(); ++k) {
          if (!SendCharacter(ed, bytes[k])) return false;
          ++p.column_count;
        }
      }
      ++i;
    } else if (GraphicPrintingOn(ed)) {
      if (!CollectGraphicCharacter(ed, b, static_cast<uint16_t>(i + 1))) return false;
      ++i;
    } else {
      if (!SendCharacter(ed, b)) return false;
      ++p.column_count;
      ++i;
    }
  }
  // A line of tags only sends no line feed and takes nothing from the page.
  if (p.Has(print_flag::kTagOnlyLine)) return true;
  if (!FlushGraphicCharacters(ed) || !SendNewLine(ed)) return false;
  // Tells EndPage, if AdvanceLine calls it, that this line is complete, so the new page's snapshot
  // starts at next_line and a reset does not print the line twice.
  p.line_finished = true;
  AdvanceLine(ed);
  // The extra line feed is counted on its own and may itself end the page; it is left out once the
  // last page is finished.
  if ((p.current.flags & printer_mode::kDoubleSpace) != 0 && !PastEndPage(p)) {
    const bool sent = SendNewLine(ed);
    if (sent) AdvanceLine(ed);
    p.line_finished = false;
    return sent;
  }
  p.line_finished = false;
  return true;
}

}  // namespace

void PrintText(FilesContext& ed, uint8_t copies, uint16_t start, uint16_t end) {
  if (ed.text.buffer.text_end == kTextStart) {
    ErrorMessage(ed, kNoText);
    return;
  }
  // The loop reads its lines from the buffer, so pending edits are settled first; a refusal leaves
  // the print state untouched.
  if (!CommitOrRefuse(ed)) return;
  PrintState& p = Print(ed);
  p.copies_left = copies;
  p.start_page = start;
  p.end_page = end;
  p.control = PrintControl::Running;
  p.saved_key_set = ed.ui.CurrentKeySet;
  SetPrintingKeys(ed, true);
  ShowKeySet(ed, kPrintKeySet);
  RestoreRow25(ed);
  MakeReady(ed, false);
  RunPrint(ed);
  FinishPrint(ed);
}

void PrintLines(FilesContext& ed, TextPos from, TextPos to) {
  const TextBuffer& buf = ed.text.buffer;
  TextPos line = from;
  // Only line starts are compared with `to`: with lines at 100, 120 and 150 and `to` at 130, the
  // first two are printed.
  while (line <= to && line < buf.text_end) {
    const LoadResult loaded = LoadLine(ed, line);
    if (loaded.status != LoadStatus::Loaded) return;
    const TextPos next = SkipLinesForward(ed.text.buffer, line, 1).position;
    const bool printed = PrintLine(ed, *loaded.record);
    FreeRecord(ed.text, loaded.record);
    // A skip that does not move forward ends the loop, which would otherwise print the same line
    // without end.
    if (!printed || next <= line) return;
    line = next;
  }
}

bool PrintLine(FilesContext& ed, const LineRecord& record) {
  PrintState& p = Print(ed);
  if (!p.Has(print_flag::kPrinterReady)) MakeReady(ed, false);
  p.column_count = 0;
  // With printing_with_tags off, a line of tags is printed as ordinary text and takes its line on
  // the page.
  if (p.printing_with_tags && IsTagOnlyLine(record)) p.Set(print_flag::kTagOnlyLine);
  const bool printed = PrintLineBytes(ed, record);
  // Both flags belong to this one line and are cleared even when it was given up.
  p.Clear(print_flag::kBoxLine | print_flag::kTagOnlyLine);
  return printed;
}

void EndPage(FilesContext& ed) {
  PrintState& p = Print(ed);
  // The old value is put back on the way out, so an inner call does not lower the flag while an
  // outer one is still changing the page.
  const bool nested = p.changing_page;
  p.changing_page = true;
  // a page begun by the line feed of a finished line starts with the next
  p.snapshot =
      PageSnapshot{p.line_finished ? p.next_line : p.current_line, p.current, p.header, p.footer};
  SaveAndApplyDefaultModes(ed);
  // A full count means nothing was charged to this page yet, so no footer or form feed goes out
  // and no empty sheet is ejected.
  if (p.units_left != p.page_body) {
    PrintFooter(ed);
    // Only after the footer, which still needs the units left on the old page.
    ComputePageBody(ed);
    p.units_left = p.page_body;
    if (ed.profile.Byte(profile_offset::kBottomMargin) != 0) SendFormFeed(ed);
  }
  ++p.page_number;
  RebuildPageNumberText(p);
  if (p.Has(print_flag::kSkipping)) {
    // Skipped pages are laid out and numbered like the others: with start page 3, the calls raise
    // the number to 1, 2 and 3, and the third ends the skipping.
    if (p.page_number >= p.start_page) {
      p.Clear(print_flag::kSkipping);
      ApplyDefaultModes(ed);
    }
  } else if (p.page_number > p.end_page) {
    // The page after the last is not begun: no margin, no header, and the default modes stay on.
    // PrintCopy sees the number past end_page and ends the copy.
    p.changing_page = nested;
    return;
  }
  const uint8_t top = ed.profile.Byte(profile_offset::kTopMargin);
  // Not counted with AdvanceLine, as ComputePageBody has already taken the top margin off the
  // body.
  for (int i = 0; i < top; ++i) SendNewLine(ed);
  PrintHeader(ed);
  RestoreSavedModes(ed);
  p.changing_page = nested;
}

void AdvanceLine(FilesContext& ed) {
  PrintState& p = Print(ed);
  uint16_t advance = p.line_advance;
  if (p.Has(print_flag::kBoxLine)) {
    // A two-byte advance, low byte first: 0x18 and 0x01 give 280 units. The flag is cleared so
    // that it serves for one line feed only.
    advance = static_cast<uint16_t>(p.table[pt::kBoxAdvance] | p.table[pt::kBoxAdvance + 1] << 8);
    p.Clear(print_flag::kBoxLine);
  }
  // The comparison is strict, so a line that uses up the units exactly ends the page: a body of 36
  // units at an advance of 12 holds three lines.
  if (p.units_left > advance) {
    p.units_left = static_cast<uint16_t>(p.units_left - advance);
    return;
  }
  p.units_left = 0;
  // the margin and header of a page being begun never end it again
  if (!p.changing_page) EndPage(ed);
}

// Works in lines and turns them into units at the end. An 11 inch form at 6 lines an inch has 66
// lines; margins of 3 and 3 leave 60, and at 72 units an inch that makes 720. units_left is not
// touched: a caller that starts a fresh page copies page_body into it.
void ComputePageBody(FilesContext& ed) {
  PrintState& p = Print(ed);
  const Profile& profile = ed.profile;
  const PrinterTable& t = p.table;
  const int32_t per_inch = std::max<uint8_t>(t[pt::kLinesPerInch], 1);
  int32_t lines = profile.Byte(profile_offset::kLinesPerPage);
  if (lines == 0) {
    int32_t inches = profile.Byte(profile_offset::kFormsLength);
    if (inches == 0) inches = t[pt::kFormLength];
    lines = inches * per_inch;
  }
  lines -= profile.Byte(profile_offset::kTopMargin);
  lines -= profile.Byte(profile_offset::kBottomMargin);
  if (p.footer.Active()) {
    // A footer with a margin of 2 and both lines set takes 4 lines from the body.
    lines -= p.footer.margin + 1;
    if (p.footer.Has(RunningTitle::kLine1)) lines -= 1;
  }
  lines = std::max<int32_t>(lines, 0);
  // Multiplied before it is divided, so the division loses less than one unit.
  const int32_t body = lines * t[pt::kUnitsPerInch] / per_inch;
  p.page_body = static_cast<uint16_t>(std::min<int32_t>(body, 0xFFFF));
}

bool IsTagOnlyLine(const LineRecord& record) {
  const int end = RecordEnd(record);
  bool in_tag = false;
  bool any_tag = false;
  for (int i = 0; i < end; ++i) {
    const uint8_t b = record.data[i];
    if (in_tag) {
      if (b == kTagClose) in_tag = false;
    } else if (b == kTagOpen) {
      // A tag left open runs to the end of the line, so whatever follows it does not make the line
      // printable.
      in_tag = any_tag = true;
    } else if (b != kBlank && b != kTab && b != kTabFill) {
      return false;
    }
  }
  return any_tag;
}

// ---------------------------------------------------------------------------
// the printing function keys

int PrintScreenKey(FilesContext& ed) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    // Rows that show no text line are passed over; a line that was given up ends the whole screen.
    if (IsTextLine(line) && !PrintLine(ed, *line)) break;
  }
  return 0;
}

int SpaceKey(FilesContext& ed) {
  if (!Print(ed).Has(print_flag::kFormsReady)) MakeReady(ed, false);
  SendNewLine(ed);
  AdvanceLine(ed);
  return 0;
}

int EjectKey(FilesContext& ed) {
  PrintState& p = Print(ed);
  if (!p.Has(print_flag::kFormsReady)) MakeReady(ed, false);
  SendFormFeed(ed);
  // The form feed leaves a fresh sheet, so the count starts full again. The page number is not
  // raised and no footer is printed.
  ComputePageBody(ed);
  p.units_left = p.page_body;
  return 0;
}

// Waits in its own key loop, inside the poll that ran it, until START, CANCEL or RESET changes
// control. STOP is disabled meanwhile, so it cannot be entered again from within.
int StopKey(FilesContext& ed) {
  PrintState& p = Print(ed);
  p.control = PrintControl::Stopped;
  DisableFunction(ed, FunctionId::Stop);
  EnableFunction(ed, FunctionId::Start);
  EnableFunction(ed, FunctionId::Reset);
  RestoreRow25(ed);
  while (p.control == PrintControl::Stopped) {
    WatchToggles(ed);
    HandlePolledKey(ed, ed.console.ReadKey());
  }
  DisableFunction(ed, FunctionId::Start);
  DisableFunction(ed, FunctionId::Reset);
  EnableFunction(ed, FunctionId::Stop);
  RestoreRow25(ed);
  return 0;
}

int StartKey(FilesContext& ed) {
  Print(ed).control = PrintControl::Running;
  return 0;
}

int CancelPrintKey(FilesContext& ed) {
  Print(ed).control = PrintControl::Cancelled;
  return 0;
}

int ResetKey(FilesContext& ed) {
  PrintState& p = Print(ed);
  // A copy, because EndPage below overwrites p.snapshot.
  const PageSnapshot snapshot = p.snapshot;
  // the page is laid out again with the titles it began with
  p.header = snapshot.header;
  p.footer = snapshot.footer;
  MakeReady(ed, true);
  // Both positions are set, since EndPage takes the start of its new snapshot from one or the
  // other.
  p.next_line = snapshot.page_start_line;
  p.current_line = snapshot.page_start_line;
  ApplyModes(ed, snapshot.modes);
  // EndPage raises the number again, so page 5 goes to 4 and back to 5. While a page start is
  // still pending no page has been begun, and PrintCopy will begin it.
  if (!p.Has(print_flag::kPageStartPending)) {
    --p.page_number;
    EndPage(ed);
  }
  // The page may have started right after the last line in the buffer, where there is no line to
  // show.
  if (p.next_line < ed.text.buffer.text_end) FollowPrinting(ed, p.next_line);
  p.control = PrintControl::Running;
  return 0;
}

}  // namespace scrivon
