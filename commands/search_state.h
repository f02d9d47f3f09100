// What search and change keep for the whole run: the arguments and
// boundaries of the last search or change command, the last match, and the
// working values of the run in progress.
#pragma once

#include <array>
#include <cstdint>

#include "commands/param_list.h"
#include "text/line_record.h"

namespace scrivon {

inline constexpr int kMaxSearchArgument = 40;
// a count of "*"
inline constexpr uint16_t kCountAll = 65535;
// a right boundary that checks none
inline constexpr uint8_t kNoRightBoundary = 254;

enum class SearchDirection : uint8_t { Down, Up };

enum class StartMode : uint8_t {
  FromCursor,
  FromFirstLine,
  FromLastLine,
  // inside a change: at SearchState::continue_at
  Continue,
};

struct SearchState {
  std::array<uint8_t, kMaxSearchArgument> search_argument{};
  uint16_t search_length = 0;
  std::array<uint8_t, kMaxSearchArgument> change_argument{};
  uint16_t change_length = 0;
  // display columns; 16 bits because a left boundary plus the argument's
  // length may pass 255
  uint16_t left_boundary = 0;
  uint16_t right_boundary = 0;

  bool SearchDefined = false;
  bool ChangeDefined = false;
  bool BoundariesGiven = false;
  bool LastMatchRecorded = false;
  TextPos last_match_line{0};
  TextPos last_match{0};

  // the run in progress
  SearchDirection direction = SearchDirection::Down;
  StartMode start_mode = StartMode::FromCursor;
  TextPos continue_at{0};
  bool CountAll = false;
  uint16_t remaining = 0;
  uint16_t FoundCount = 0;
  uint16_t ChangedCount = 0;
  bool InsideChange = false;
  // the result messages go on with " Only current segment processed."
  bool segment_notice = false;

  // the arguments split out of the command line
  ParamList arguments;
  // the text buffer's change count the change keys were last set for
  uint32_t change_keys_seen = 0;
};

}  // namespace scrivon
