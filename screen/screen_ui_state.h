// What the message line, the command line, the key-label line, the keyboard
// layer and the function keys keep for the run: the two row templates with
// their fields, the command history, the key slots and enabled flags, the
// current key set, the toggles as last seen and the data macro last selected.
#pragma once

#include <array>
#include <cstdint>

#include "screen/attributes.h"
#include "screen/function_keys.h"

namespace scrivon {

struct ScreenContext;

inline constexpr int kCommandFieldCapacity = 70;
inline constexpr int kCommandHistoryEntries = 4;
// a full field and its line feed
inline constexpr int kCommandHistoryBytes = kCommandFieldCapacity + 1;

// bits of a function's flags byte
namespace function_flag {
inline constexpr uint8_t kEnabled = 0x20;
}  // namespace function_flag

// an AttrEscape template of one row held in a fixed array, with the byte
// offsets of the fields that are rewritten in place
inline constexpr int kRowTemplateBytes = 136;
using RowTemplateBytes = std::array<uint8_t, kRowTemplateBytes>;

struct CommandLineLayout {
  RowTemplateBytes bytes{};
  int size = 0;
  int prompt = 0;        // 7 cells: "COMMAND" or "COMM(n)"
  int mode_letters = 0;  // 4 cells: W M S I
  int vs = 0;            // 2 cells
  int hs = 0;            // 2 cells
  int bn = 0;            // 7 cells: left ":" right
  int wi = 0;            // 7 cells: first ":" last
  int sp_attribute = 0;  // the attribute index byte in front of the SP digits
  int sp = 0;            // 5 cells
};

struct KeyLabelLineLayout {
  RowTemplateBytes bytes{};
  int size = 0;
  int set_digit = 0;
  std::array<int, 10> label_attribute{};  // the attribute index byte of each label
  std::array<int, 10> label{};            // 6 cells each
  int state_escape = 0;                   // the escape in front of the letters
  int state_letters = 0;                  // 4 cells: C N S I
};

namespace layout_detail {

struct Writer {
  RowTemplateBytes& bytes;
  int& size;
  constexpr void Put(uint8_t b) { bytes[size++] = b; }
  constexpr void Attr(uint8_t index) {
    Put(kAttrEscape);
    Put(index);
  }
  constexpr int Text(const char* s) {
    const int at = size;
    while (*s != '\0') Put(static_cast<uint8_t>(*s++));
    return at;
  }
  constexpr int Blanks(int n) {
    const int at = size;
    for (int i = 0; i < n; ++i) Put(' ');
    return at;
  }
};

constexpr uint8_t kFieldArrow = 0x1A;
constexpr uint8_t kInputArrow = 0x10;

}  // namespace layout_detail

constexpr CommandLineLayout MakeCommandLineLayout() {
  using layout_detail::kFieldArrow;
  CommandLineLayout l;
  layout_detail::Writer w{l.bytes, l.size};
  w.Attr(attr::kNormal);
  l.prompt = w.Text("COMMAND");
  w.Put(layout_detail::kInputArrow);
  w.Blanks(22);
  w.Text("MD");
  w.Put(kFieldArrow);
  w.Attr(attr::kBright);
  l.mode_letters = w.Blanks(4);
  w.Attr(attr::kNormal);
  w.Text(" VS");
  w.Put(kFieldArrow);
  w.Attr(attr::kBright);
  l.vs = w.Blanks(2);
  w.Attr(attr::kNormal);
  w.Text(" HS");
  w.Put(kFieldArrow);
  w.Attr(attr::kBright);
  l.hs = w.Blanks(2);
  w.Attr(attr::kNormal);
  w.Text(" BN");
  w.Put(kFieldArrow);
  w.Attr(attr::kBright);
  l.bn = w.Text("   :   ");
  w.Attr(attr::kNormal);
  w.Text(" WI");
  w.Put(kFieldArrow);
  w.Attr(attr::kBright);
  l.wi = w.Text("   :   ");
  w.Attr(attr::kNormal);
  w.Text(" SP");
  w.Put(kFieldArrow);
  w.Put(kAttrEscape);
  l.sp_attribute = l.size;
  w.Put(attr::kBright);
  l.sp = w.Text("    0");
  w.Put(kTemplateEnd);
  return l;
}

constexpr KeyLabelLineLayout MakeKeyLabelLineLayout() {
  KeyLabelLineLayout l;
  layout_detail::Writer w{l.bytes, l.size};
  w.Attr(attr::kBright);
  l.set_digit = w.Text("0");
  for (int k = 0; k < 10; ++k) {
    w.Attr(attr::kNormal);
    w.Put(static_cast<uint8_t>('0' + (k + 1) % 10));
    w.Put(kAttrEscape);
    l.label_attribute[k] = l.size;
    w.Put(attr::kNormal);
    l.label[k] = w.Blanks(6);
  }
  w.Attr(attr::kNormal);
  w.Text("  KB");
  w.Put(layout_detail::kFieldArrow);
  l.state_escape = l.size;
  w.Attr(attr::kBright);
  l.state_letters = w.Blanks(4);
  w.Put(kTemplateEnd);
  return l;
}

inline constexpr CommandLineLayout kCommandLineLayout = MakeCommandLineLayout();
inline constexpr KeyLabelLineLayout kKeyLabelLineLayout = MakeKeyLabelLineLayout();

// the cells a template takes on its row
constexpr int TemplateCells(const RowTemplateBytes& bytes, int size) {
  int cells = 0;
  for (int i = 0; i < size && bytes[i] != kTemplateEnd; ++i) {
    if (bytes[i] == kAttrEscape) {
      ++i;
    } else {
      ++cells;
    }
  }
  return cells;
}
static_assert(TemplateCells(kCommandLineLayout.bytes, kCommandLineLayout.size) == 80);
static_assert(TemplateCells(kKeyLabelLineLayout.bytes, kKeyLabelLineLayout.size) == 80);

// one recalled command: its bytes with the line feed, and their count
struct CommandHistoryEntry {
  uint8_t length = 0;
  std::array<uint8_t, kCommandHistoryBytes> bytes{};
  // an entry holding nothing but a line feed recalls nothing either
  bool Empty() const { return length <= 1; }
};

// characters the keyboard gives before it reads on: the UTF-8 bytes of one
// typed character, or the first line of a paste typed into a field
struct QueuedCharacters {
  static constexpr int kCapacity = 256;
  std::array<uint8_t, kCapacity> bytes{};
  uint16_t next = 0;
  uint16_t count = 0;
  bool from_paste = false;
  bool Empty() const { return next >= count; }
};

constexpr std::array<FunctionId, kKeySlots> EmptyKeySlots() {
  std::array<FunctionId, kKeySlots> slots{};
  for (auto& s : slots) s = FunctionId::Count;
  return slots;
}

struct ScreenUiState {
  // the function table (one row per FunctionId), installed by the program
  const KeyFunctionInfo* functions = nullptr;
  // the last text row in COMMAND mode and the bottom row when no message
  // shows
  RowTemplateBytes CommandLine = kCommandLineLayout.bytes;
  RowTemplateBytes KeyLabelLine = kKeyLabelLineLayout.bytes;

  // entry 1 (the newest) is history[0]
  std::array<CommandHistoryEntry, kCommandHistoryEntries> history{};
  // 0: not recalling; 1 to 4: the entry shown
  uint8_t history_position = 0;

  // key number k is KeySlotTable[k - 1]; FunctionId::Count is an empty slot
  std::array<FunctionId, kKeySlots> KeySlotTable = EmptyKeySlots();
  // each function's flags byte (function_flag bits), shared by every slot
  // that holds it
  std::array<uint8_t, kFunctionCount> function_flags{};
  uint8_t CurrentKeySet = 0;

  // the keyboard's shift-state byte as last seen
  uint8_t toggles = 0;
  // 0 to 35: the data macro that the last macro key selected
  uint8_t selected_macro = 0;
  QueuedCharacters queued;
  // the character read last was one of a paste
  bool typing_paste = false;

  // the line columns shown in the text area (the WI field)
  uint8_t first_visible_column = 1;
  uint8_t last_visible_column = 72;

  uint8_t RedirectedKeys = 0;
};

}  // namespace scrivon
