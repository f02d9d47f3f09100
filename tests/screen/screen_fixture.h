// An editor over the virtual console with its display set up, for calling
// the message line, keyboard, function-key and command-line operations
// directly and reading the cells, tones and state they leave.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"

namespace scrivon::testing {

inline constexpr ToneRecord kShortLow{kLowToneDivisor, kShortToneUnits};
inline constexpr ToneRecord kLongLow{kLowToneDivisor, kLongToneUnits};
inline constexpr ToneRecord kLongHigh{kHighToneDivisor, kLongToneUnits};

inline ProcessContext ProcessIn(const TempDir& dir) {
  ProcessContext p;
  p.start_directory = dir.path();
  return p;
}

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : process_(ProcessIn(dir_)), ed_(console_, dos_, printers_, process_) {
    // a read on an empty queue ends the test instead of waiting for ever
    console_.EndOfKeys();
    EXPECT_TRUE(SetUpDisplay(ed_));
  }

  Editor& ed() { return ed_; }
  Editor& state() { return ed_; }

  void Keys(std::string_view script) {
    auto keys = ParseKeyScript(script);
    ASSERT_TRUE(keys.has_value()) << script;
    console_.PushKeys(*keys);
  }
  // flips keyboard toggles as the keyboard does between key presses
  void Toggle(uint8_t bits) { console_.PushKeys({ScriptKey{{}, false, bits}}); }

  std::vector<ToneRecord> Tones() { return console_.TakeTones(); }

  // the characters of a row (from 1), columns first to last (from 1)
  std::string Text(int row, int first = 1, int last = kScreenColumns) const {
    std::string s;
    for (int c = first; c <= last; ++c) {
      s.push_back(static_cast<char>(console_.At(row - 1, c - 1).character));
    }
    return s;
  }
  // the attribute byte of one cell, and that of an attribute index
  uint8_t AttrAt(int row, int column) const { return console_.At(row - 1, column - 1).attribute; }
  uint8_t Attr(uint8_t index) const { return AttributeByte(ed_, index); }

  bool MessageShowing() const {
    return (ed_.screen.BottomLineFlags & bottom_line::kMessageShowing) != 0;
  }

  TempDir dir_;
  VirtualConsole console_;
  ProcessContext process_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_;
};

}  // namespace scrivon::testing
