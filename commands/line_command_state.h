// What the line commands keep while entries are being collected: the three
// pending slots with their flags, the entry being checked, and the frame of
// the command that runs.
#pragma once

#include <array>
#include <cstdint>

#include "commands/command_parse.h"
#include "text/line_record.h"

namespace scrivon {

struct CommandsContext;

// bits of a LineCommandTable row's flags
namespace line_command_flag {
inline constexpr uint8_t kSingle = 0x80;            // one line, may take a count
inline constexpr uint8_t kBlock = 0x40;             // two entries: first and last line
inline constexpr uint8_t kDestination = 0x20;       // A or B
inline constexpr uint8_t kNeedsDestination = 0x10;  // runs once A or B is marked
inline constexpr uint8_t kCountAllowed = 0x08;
}  // namespace line_command_flag

// a handler's answer
namespace line_answer {
inline constexpr uint8_t kCancelAll = 0x80;  // every pending entry is cancelled
inline constexpr uint8_t kRebuild = 0x40;    // the text area is filled again
}  // namespace line_answer

// a handler reads the frame in the line-command state and answers
using LineCommandHandler = uint8_t (*)(CommandsContext& ed);

struct LineCommandAction {
  uint8_t flags = 0;
  LineCommandHandler handler = nullptr;  // none for A and B
};

using LineCommandRow = VerbRow<LineCommandAction>;

inline constexpr uint8_t kLineCommandClass = 2;

// bits of PendingCommands::flags; the slot bits double as the entries' slot
namespace pending_flag {
inline constexpr uint8_t kCommandsPending = 0x80;
inline constexpr uint8_t kSourceSlot = 0x40;
inline constexpr uint8_t kEndSlot = 0x20;
inline constexpr uint8_t kDestinationSlot = 0x10;
inline constexpr uint8_t kNegativeCount = 0x08;
inline constexpr uint8_t kAllCount = 0x04;
inline constexpr uint8_t kRepeatCopy = 0x02;
}  // namespace pending_flag

// one line command as typed beside its line
struct LineCommandEntry {
  uint8_t slot = 0;
  std::array<uint8_t, kPrefixColumns> text{};
  uint8_t text_length = kPrefixColumns;
  LineCommandRow command{};
  // the start of its line; text start on the START bar, text end on the
  // END bar
  TextPos position{0};
  // bytes of the line with its line feed; 0 on a bar
  uint16_t line_length = 0;
  uint16_t count = 1;
  ScreenRow row{0};
  // typed on the START bar, which stands for the first line
  bool on_start_bar = false;
};

struct PendingCommands {
  // the single command or the earlier line of a block
  LineCommandEntry source;
  // the later line of a block
  LineCommandEntry end;
  // A or B
  LineCommandEntry destination;
  uint8_t flags = 0;

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
};

// the frame of one execution
struct LineOp {
  TextPos first{0};
  TextPos last{0};  // the range's final line feed
  uint16_t length = 0;
  TextPos destination{0};
  bool has_destination = false;
  bool DestinationBefore = false;
  uint16_t count = 1;
  LineCommandHandler handler = nullptr;
  // the text area is rebuilt so that this position shows on this row
  TextPos anchor_position{0};
  ScreenRow anchor_row{1};
};

struct LineCommandState {
  PendingCommands pending;
  LineCommandEntry work;
  LineOp op;
};

}  // namespace scrivon
