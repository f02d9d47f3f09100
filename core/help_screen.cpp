// The help pages are fixed rows of text. What a key does is told from the
// key slots as they stand: the labels and the keys that carry a function are
// looked up when a page is drawn, so that the pages follow a read-only
// session, a second display or a key set the user stepped to.
#include "core/help_screen.h"

#include <array>
#include <span>
#include <string_view>

#include "core/editor.h"
#include "core/function_table.h"
#include "options/option_screen.h"
#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "screen/tones.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

using enum FunctionId;

struct Purpose {
  FunctionId id;
  std::string_view text;
};

// what each function does
constexpr std::array<Purpose, kFunctionCount> kFunctionPurpose = {{
    {Keys0, "the next key set"},
    {Keys1, "the next key set"},
    {Keys2, "the next key set"},
    {Keys3, "the next key set"},
    {Swap, "between the text and the command line"},
    {Line, "between the text and the prefix area"},
    {View, "VIEW mode on and off: the text as it will print"},
    {Insert, "INPUT mode: new lines below the cursor line"},
    {Delete, "delete the cursor line"},
    {Split, "split the line at the cursor"},
    {Undele, "bring back the last deleted line"},
    {Screen, "switch to the other display"},
    {SearchUp, "repeat the search upward"},
    {SearchDown, "repeat the search downward"},
    {SearchFirst, "repeat the search from the first line"},
    {SearchLast, "repeat the search from the last line"},
    {ChangeUp, "change the next occurrence upward"},
    {ChangeDown, "change the next occurrence downward"},
    {ChangeFirst, "change again from the first line"},
    {ChangeLast, "change again from the last line"},
    {End, "save the text and end the session"},
    {Quit, "end the session without saving"},
    {CancelLines, "cancel the pending line commands"},
    {Reform, "format the paragraph at the cursor"},
    {Menus, "the Profile Options screen"},
    {Files, "the directory list of files"},
    {Prints, "print the lines on the screen"},
    {Space, "one line feed to the printer"},
    {Eject, "a form feed to the printer"},
    {Stop, "stop printing"},
    {Start, "go on printing"},
    {CancelPrint, "cancel printing"},
    {Reset, "print the current page again"},
    {Prime, "the Primary Options screen"},
    {Option, "the Profile Options screen"},
    {Tabs, "tab stops and the input mask"},
    {Macros, "the data macros"},
    {OptionFiles, "the directory list of files"},
    {ResetP, "the options back to their defaults"},
    {Edit, "start editing"},
    {Return, "leave the option screens"},
    {OptionScreen, "switch to the other display"},
}};

constexpr bool PurposesInOrder() {
  for (int i = 0; i < kFunctionCount; ++i) {
    const Purpose& p = kFunctionPurpose[static_cast<size_t>(i)];
    if (static_cast<int>(p.id) != i || p.text.empty()) return false;
  }
  return true;
}
static_assert(PurposesInOrder(), "one purpose per function, in FunctionId order");

constexpr int kEditingKeySets = 4;
constexpr int kEditingKeys = kEditingKeySets * kKeysPerSet;

// in a text line: the key that carries the line's function ("F3 (END) in
// set 1"), and the number of the current key set
constexpr char kKeyMark = '%';
constexpr char kSetMark = '#';
// the longest a key mark becomes
constexpr int kKeyMarkWidth = 21;

enum class LineKind : uint8_t {
  Text,
  // one key of the current set: its number, label and purpose
  CurrentKey,
  // the labels of one of the other editing sets, as the key-label line
  // shows them
  OtherSet,
};

struct HelpLine {
  LineKind kind = LineKind::Text;
  uint8_t index = 0;
  std::string_view text{};
  FunctionId key = Count;
  // shown instead of the text when no key carries the function (a
  // read-only session)
  std::string_view absent{};
};

constexpr HelpLine Text(std::string_view text) { return {LineKind::Text, 0, text, Count, {}}; }
constexpr HelpLine KeyText(std::string_view text, FunctionId key, std::string_view absent = {}) {
  return {LineKind::Text, 0, text, key, absent};
}
constexpr HelpLine CurrentKey(uint8_t index) {
  return {LineKind::CurrentKey, index, {}, Count, {}};
}
constexpr HelpLine OtherSet(uint8_t index) { return {LineKind::OtherSet, index, {}, Count, {}}; }

struct HelpPage {
  std::string_view caption;
  std::span<const HelpLine> lines;
};

constexpr HelpLine kKeysPage[] = {
    KeyText("To save and leave:       END on the command line, or %.", End,
            "The text is read only: END refuses to save it; QUIT leaves it."),
    KeyText("To leave without saving: QUIT on the command line, or %.", Quit),
    KeyText("% goes from the text to the command line and back.", Swap),
    Text(""),
    Text("Key set #, on the bottom row (highlighted labels can be used now):"),
    CurrentKey(0),
    CurrentKey(1),
    CurrentKey(2),
    CurrentKey(3),
    CurrentKey(4),
    CurrentKey(5),
    CurrentKey(6),
    CurrentKey(7),
    CurrentKey(8),
    CurrentKey(9),
    Text("The other key sets (F1 steps from one set to the next):"),
    OtherSet(0),
    OtherSet(1),
    OtherSet(2),
};

constexpr HelpLine kCommandsPage[] = {
    Text("Type a command on the command line and press Enter, in any case."),
    Text("Any leading part of a name works: E is END, C is CD, S is SD, D is DOWN."),
    Text("TOP, BOTTOM                     the start, the end of the text"),
    Text("UP, DOWN [n]                    scroll n rows (VT Scroll Inc by default)"),
    Text("LEFT, RIGHT [n]                 scroll n columns (HZ Scroll Inc by default)"),
    Text("COLUMN                          a column ruler above the cursor line"),
    Text("SD /text/ [n [left [right]]]    search down for the nth occurrence"),
    Text("SU, SF, SL                      search up, from the first, from the last line"),
    Text("CD /old/new/ [n [left [right]]] change n occurrences downward (* all)"),
    Text("CU, CF, CL                      change up, from the first, from the last line"),
    Text("SEARCHD SEARCHU SEARCHF SEARCHL the same as SD, SU, SF, SL"),
    Text("CHANGED CHANGEU CHANGEF CHANGEL the same as CD, CU, CF, CL"),
    Text("END, QUIT                       save and end; end without saving"),
    Text("GET [n], PUT [n], NEXT [n]      read more; write the first lines; both"),
    Text("EOPEN name, ECLOSE              the extract file that E and EE write to"),
    Text("MERGE name, MLOAD name          put a file in; load a profile's data macros"),
    Text("PRINT [copies [first [last]]]   print the text"),
    Text("FILES, LINENO, DIR [pattern]    file states; the line number; a file list"),
    Text("UNDO [n], REDO [n], HELP, ?     take back n changes (* all), redo; this help"),
};

constexpr HelpLine kLineCommandsPage[] = {
    Text("Typed over the dots of a prefix field, ended by Enter or a cursor key."),
    Text("A number repeats a one-line command over that many lines (D3, D -3, D *);"),
    Text("a doubled one marks the two ends of a block (CC on its first and last line)."),
    KeyText("% goes to the prefix fields and back.", Line,
            "The text is read only: line commands are refused."),
    Text("C, CC         copy lines or a block to A or B"),
    Text("CR, CCR       copy, and keep the source for more copies"),
    Text("M, MM         move lines or a block to A or B"),
    Text("A, B          where copies and moves go: after, before this line"),
    Text("D, DD         delete"),
    Text("E, EE         write to the extract file (EOPEN it first)"),
    Text("G, GG         gather into one line"),
    Text("L, LL, U, UU  lower case, upper case"),
    Text("T, TT         tabs to blanks"),
    Text("F, FF, J, JJ  fill, justify the paragraphs between the margins"),
    Text("K, KK         centre each line between the margins"),
    Text("Z, ZZ         format in the Format Mode of the options"),
    Text("P, PP         print"),
    Text("COLUMN        a column ruler above the line"),
    KeyText("Line commands wait in their prefix fields; % drops them.", CancelLines),
};

constexpr HelpLine kModesPage[] = {
    Text("INPUT mode types new lines below the cursor line, each ended by Enter;"),
    Text("Enter on an empty new line ends it. A new file starts in INPUT mode."),
    KeyText("% starts INPUT mode below the cursor line.", Insert),
    KeyText("% shows the text as it will print (VIEW mode), and back.", View),
    KeyText("% shows the options: margins, tabs, data macros.", Menus),
    Text("Ins                 insert or overtype (the cursor shape follows)"),
    Text("Del, Backspace      delete the character at or before the cursor"),
    Text("End                 erase to the end of the line"),
    Text("Ctrl-End            drop the changes made to the cursor line"),
    Text("Esc                 in insert mode, bring erased characters back"),
    Text("Ctrl-Z              UNDO the last change"),
    Text("PgUp, PgDn          scroll by VT Scroll Inc rows"),
    Text("Ctrl-PgUp, PgDn     to the top, to the bottom of the text"),
    Text("Home, Ctrl-Home     to the first, to the last visible column"),
    Text("Ctrl-Left, Right    to the previous, to the next word"),
    Text("Tab                 a tab character, shown up to the next tab stop"),
    Text("Alt-A..Z, Alt-0..9  data macros: a phrase or a file put in at the cursor"),
    Text("F12                 Scroll Lock: the cursor keys scroll the text"),
    Text("man scrivon describes every command, key and setting."),
};

constexpr std::array<HelpPage, kHelpPages> kPages = {{
    {" Help: Keys, Saving and Leaving ", kKeysPage},
    {" Help: Commands ", kCommandsPage},
    {" Help: Line Commands ", kLineCommandsPage},
    {" Help: Modes and Editing Keys ", kModesPage},
}};

// the page's lines from row 5 to the row above the separator bar, from
// column 2
constexpr int kFirstLineRow = 5;
constexpr int kLineColumn = 2;
// the separator bar is the full screen's row 24
constexpr int kBarRow = kScreenRows - 1;
constexpr int kLinesPerPage = kBarRow - kFirstLineRow;
constexpr int kLineWidth = kOptionScreenColumns - kLineColumn + 1;

constexpr bool PagesFit() {
  for (const HelpPage& page : kPages) {
    if (page.lines.size() > static_cast<size_t>(kLinesPerPage)) return false;
    for (const HelpLine& line : page.lines) {
      int width = 0;
      for (char c : line.text) width += c == kKeyMark ? kKeyMarkWidth : 1;
      if (width > kLineWidth) return false;
      const bool marked = line.text.find(kKeyMark) != std::string_view::npos;
      if (marked != (line.key != Count)) return false;
      if (line.absent.size() > static_cast<size_t>(kLineWidth)) return false;
      if (line.absent.find(kKeyMark) != std::string_view::npos) return false;
    }
  }
  return true;
}
static_assert(PagesFit(), "every page fits between the title box and the separator bar");

void PutText(Editor& ed, std::string_view text, uint8_t attribute) {
  for (char c : text) PutCell(ed, static_cast<uint8_t>(c), attribute);
}

// the label without the blanks it is padded with
std::string_view TrimmedLabel(const KeyFunctionInfo& info) {
  std::string_view label(info.label, 6);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  return label;
}

void PutKeyNumber(Editor& ed, int key_in_set) {
  const int n = key_in_set + 1;
  if (n >= 10) PutCell(ed, '1', attr::kNormal);
  PutCell(ed, static_cast<uint8_t>('0' + n % 10), attr::kNormal);
}

// the first editing key that carries the function; 0 for none
int KeyCarrying(const Editor& ed, FunctionId function) {
  for (int key = 1; key <= kEditingKeys; ++key) {
    if (SlotFunction(ed, key) == function) return key;
  }
  return 0;
}

// "F3 (END) in set 1"
void PutKeyMark(Editor& ed, int key) {
  PutCell(ed, 'F', attr::kNormal);
  PutKeyNumber(ed, (key - 1) % kKeysPerSet);
  PutText(ed, " (", attr::kNormal);
  PutText(ed, TrimmedLabel(FunctionInfo(ed, SlotFunction(ed, key))), attr::kNormal);
  PutText(ed, ") in set ", attr::kNormal);
  PutCell(ed, static_cast<uint8_t>('0' + (key - 1) / kKeysPerSet), attr::kNormal);
}

void PutTextLine(Editor& ed, const HelpLine& line) {
  const int key = line.key == Count ? 0 : KeyCarrying(ed, line.key);
  if (line.key != Count && key == 0) {
    PutText(ed, line.absent, attr::kNormal);
    return;
  }
  for (char c : line.text) {
    if (c == kKeyMark) {
      PutKeyMark(ed, key);
    } else if (c == kSetMark) {
      PutCell(ed, static_cast<uint8_t>('0' + ed.ui.CurrentKeySet % 10), attr::kNormal);
    } else {
      PutCell(ed, static_cast<uint8_t>(c), attr::kNormal);
    }
  }
}

// the label as the key-label line shows it, highlighted while the function
// can be used; an empty slot gives blanks
void PutLabel(Editor& ed, int key_number) {
  const FunctionId function = SlotFunction(ed, key_number);
  if (function == Count) {
    PutText(ed, "      ", attr::kNormal);
    return;
  }
  const uint8_t attribute = FunctionEnabled(ed, function) ? attr::kEmphasis : attr::kNormal;
  PutText(ed, std::string_view(FunctionInfo(ed, function).label, 6), attribute);
}

int CurrentEditingSet(const Editor& ed) {
  const int set = ed.ui.CurrentKeySet;
  return set < kEditingKeySets ? set : 0;
}

// "F3   END    save the text and end the session"
void PutCurrentKey(Editor& ed, int index) {
  const int key_number = CurrentEditingSet(ed) * kKeysPerSet + index + 1;
  PutCell(ed, 'F', attr::kNormal);
  PutKeyNumber(ed, index);
  PutText(ed, index + 1 >= 10 ? "  " : "   ", attr::kNormal);
  PutLabel(ed, key_number);
  const FunctionId function = SlotFunction(ed, key_number);
  if (function == Count) return;
  PutText(ed, "   ", attr::kNormal);
  PutText(ed, kFunctionPurpose[static_cast<size_t>(function)].text, attr::kNormal);
}

// "Set 1  1 KEYS 2CANCEL 3 END  ..." for the index-th set after the
// current one
void PutOtherSet(Editor& ed, int index) {
  const int set = (CurrentEditingSet(ed) + index + 1) % kEditingKeySets;
  PutText(ed, "Set ", attr::kNormal);
  PutCell(ed, static_cast<uint8_t>('0' + set), attr::kBright);
  PutText(ed, " ", attr::kNormal);
  for (int k = 0; k < kKeysPerSet; ++k) {
    PutCell(ed, static_cast<uint8_t>('0' + (k + 1) % 10), attr::kNormal);
    PutLabel(ed, set * kKeysPerSet + k + 1);
  }
}

// the title box with the page's caption, the separator bar that tells the
// page number and the paging keys, then the page's lines
void ShowPage(Editor& ed, int page_index) {
  const HelpPage& page = kPages[static_cast<size_t>(page_index)];
  RowText page_number;
  page_number.Put("Page ");
  page_number.Put(static_cast<char>('1' + page_index));
  page_number.Put(" of ");
  page_number.Put(static_cast<char>('0' + kHelpPages));
  // a window of 24 rows leaves the full screen's row 24 out, and the bar
  // with it: the title box then tells the page and the paging keys
  RowText caption;
  caption.Put(page.caption);
  if (ed.screen.geometry.rows < kScreenRows) {
    caption.Put("- ");
    caption.Put(page_number.view());
    caption.Put(", PgDn PgUp ");
  }
  const RowText bottom = BoxBottom(caption.view());
  RowText paging;
  paging.Put(' ');
  paging.Put(page_number.view());
  paging.Put("   PgDn: next page   PgUp: previous page   any other key: back ");
  const RowText bar = BoxEdgeWithCaption('\xCC', '\xB9', paging.view());
  const ScreenItem items[] = {
      TemplateItem(1, 1, kBoxTop.view()),
      TemplateItem(1, 2, kBoxTitle.view()),
      TemplateItem(1, 3, bottom.view()),
      TemplateItem(1, kBarRow, bar.view()),
  };
  const ScreenItem* list[std::size(items) + 1] = {};
  for (size_t i = 0; i < std::size(items); ++i) list[i] = &items[i];
  ShowOptionScreen(ed, list);

  int row = kFirstLineRow;
  for (const HelpLine& line : page.lines) {
    SetCursor(ed, row++, kLineColumn);
    switch (line.kind) {
      case LineKind::Text: PutTextLine(ed, line); break;
      case LineKind::CurrentKey: PutCurrentKey(ed, line.index); break;
      case LineKind::OtherSet: PutOtherSet(ed, line.index); break;
    }
  }
  HideCursor(ed);
}

bool IsPagingKey(const Key& key, KeyCode code) { return !key.IsCharacter() && key.code == code; }

}  // namespace

void HelpCommand(Editor& ed) {
  // a message would go with the next key anyway: that key now leaves the
  // help
  ClearMessage(ed);
  int page = 0;
  ShowPage(ed, page);
  for (;;) {
    const Key key = ReadKey(ed);
    const bool down = IsPagingKey(key, KeyCode::KeyScrollDown);
    if (!down && !IsPagingKey(key, KeyCode::KeyScrollUp)) break;
    const int next = down ? page + 1 : page - 1;
    if (next < 0 || next >= kHelpPages) {
      ShortLowTone(ed);
      continue;
    }
    page = next;
    ShowPage(ed, page);
  }
  // the text rows (or the command line over the last) and the bottom row as
  // they were; the command reader puts the cursor back in its field
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
}

}  // namespace scrivon
