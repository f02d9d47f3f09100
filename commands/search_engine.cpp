#include "commands/search_engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "commands/commands_context.h"
#include "commands/formatting.h"
#include "commands/match_display.h"
#include "files/file_slot.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/number_field.h"
#include "text/line_operations.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kAtEnd = "Already at END of text. Request cancelled.\n";
constexpr Template kAtStart = "Already at START of text. Request cancelled.\n";

// results: without their line feed, as the segment notice may follow; a
// number goes into the first five characters
constexpr std::string_view kNotFound = "Search argument NOT found.";
constexpr std::string_view kOccurrences = "      occurrences were found.";
constexpr std::string_view kNoChanges = "Search argument NOT found. NO changes made.";
constexpr std::string_view kChangesMade = "      Changes were made.";
constexpr std::string_view kSegmentNotice = " Only current segment processed.";
// a change that ran out of room before a replacement
constexpr std::string_view kBufferFull = "      Changes were made. Text buffer is FULL.";

SearchState& Search(CommandsContext& ed) { return ed.commands.search; }
const SearchState& Search(const CommandsContext& ed) { return ed.commands.search; }
TextPos TextEnd(const CommandsContext& ed) { return ed.text.buffer.text_end; }

std::span<const uint8_t> SearchArgument(const SearchState& s) {
  return {s.search_argument.data(), s.search_length};
}

// ---------------------------------------------------------------------------
// messages

void ShowResult(CommandsContext& ed, std::string_view text, std::optional<uint16_t> number,
                bool notice, bool error = false) {
  std::array<char, 96> message{};
  size_t n = text.copy(message.data(), message.size() - 1);
  // the line end becomes a blank, and the notice goes on after it
  if (notice) {
    message[n++] = ' ';
    n += kSegmentNotice.copy(message.data() + n, message.size() - 1 - n);
  }
  message[n++] = '\n';
  if (number) FormatNumber5(*number, std::span<char, 5>(message.data(), 5));
  const Template t(message.data(), n);
  if (error) {
    ErrorMessage(ed, t);
  } else {
    InfoMessage(ed, t);
  }
}

// the whole file is in the buffer: the input was new or has been read to
// its end, and nothing has gone to the output yet (or nothing will)
bool WholeFileInBuffer(const CommandsContext& ed) {
  const FileSlot& in = ed.files.Input();
  const FileSlot& out = ed.files.Output();
  const bool all_read = in.Has(FileSlot::NewFile) || in.Has(FileSlot::AtEnd);
  const bool none_written = out.WritePosition == 0 && out.write_pointer == 0;
  return all_read && (none_written || ed.profile.ReadOnly());
}

// ---------------------------------------------------------------------------
// positions and columns

// the display column after a byte in column `column` (tabs widened to the
// next stop; beyond the table a tab takes one column)
int NextColumn(const CommandsContext& ed, int column, uint8_t b) {
  if (b == kTab && column <= kLineColumns) {
    return column + 1 + ed.profile.TabFillTable()[column - 1];
  }
  return column + 1;
}

// a candidate counts only inside the boundaries: the stored ones, or the
// Left Bound and Right Bound options
bool InBounds(const CommandsContext& ed, TextPos q) {
  const SearchState& s = Search(ed);
  const int left = s.BoundariesGiven ? s.left_boundary : ed.profile.LeftBound();
  const int right = s.BoundariesGiven ? s.right_boundary : ed.profile.RightBound();
  const bool check_left = left >= 2;
  const bool check_right = right != 0 && right != kNoRightBoundary;
  if (!check_left && !check_right) return true;
  const uint8_t* bytes = ed.text.buffer.Data();
  int column = 1;
  for (TextPos at = LineStartOf(ed.text.buffer, q); at < q; ++at)
    column = NextColumn(ed, column, bytes[at]);
  if (check_left && column < left) return false;
  if (!check_right) return true;
  for (TextPos at = q; at + 1 < q + s.search_length; ++at) {
    column = NextColumn(ed, column, bytes[at]);
  }
  return column <= right;
}

bool MatchesAt(const CommandsContext& ed, TextPos q, std::span<const uint8_t> arg) {
  const TextBuffer& buf = ed.text.buffer;
  return q + arg.size() <= buf.text_end && std::memcmp(buf.Data() + q, arg.data(), arg.size()) == 0;
}

// from the origin in the run's direction: each occurrence inside the
// boundaries counts; the count-th is the result (never with count_all)
std::optional<TextPos> Scan(CommandsContext& ed, int origin, bool count_all) {
  SearchState& s = Search(ed);
  const std::span<const uint8_t> arg = SearchArgument(s);
  const bool down = s.direction == SearchDirection::Down;
  int at = origin;
  for (;;) {
    std::optional<TextPos> q;
    if (down) {
      if (at >= TextEnd(ed)) return std::nullopt;
      q = FindForward(ed.text.buffer, static_cast<TextPos>(at), arg);
    } else if (at == kTextStart) {
      // the finder tries nothing from text start; the first byte is a
      // candidate all the same
      if (MatchesAt(ed, kTextStart, arg)) q = kTextStart;
    } else if (at > kTextStart) {
      q = FindBackward(ed.text.buffer, static_cast<TextPos>(at), arg);
    }
    if (!q) return std::nullopt;
    if (InBounds(ed, *q)) {
      ++s.FoundCount;
      if (!count_all && --s.remaining == 0) return q;
    }
    at = down ? *q + 1 : *q - 1;
  }
}

// the text position under column `column` of a line record; a column beyond
// the line stands for its line feed
TextPos PositionInRecord(const LineRecord& record, LineColumn column) {
  int offset = 0;
  for (LineColumn c{1}; c < column && c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kLineFeed) break;
    if (b != kTabFill) ++offset;
  }
  if (record.stored_length > 0) offset = std::min<int>(offset, record.stored_length - 1);
  return static_cast<TextPos>(record.text_position + offset);
}

// where the search from the cursor starts; nothing when the run is refused
std::optional<int> CursorOrigin(CommandsContext& ed) {
  TextState& t = ed.text;
  SearchState& s = Search(ed);
  const bool down = s.direction == SearchDirection::Down;
  if (RowAt(ed, t.CursorRow).line == &t.ScaleLine) DeleteLine(ed);
  const LineRecord* line = RowAt(ed, t.CursorRow).line;
  const bool on_end_bar = line == nullptr || line->Is(RecordKind::EndBar);
  TextPos p = TextEnd(ed);
  if (IsTextLine(line)) {
    p = PositionInRecord(*line, t.CursorColumn);
  } else if (line != nullptr && line->Is(RecordKind::StartBar)) {
    p = kTextStart;
  }
  if (down && p >= TextEnd(ed)) {
    ErrorMessage(ed, kAtEnd);
    return std::nullopt;
  }
  if (!down && p == kTextStart) {
    ErrorMessage(ed, kAtStart);
    return std::nullopt;
  }
  if (!down && on_end_bar) return TextEnd(ed) - 1;
  // a search repeated on its own match goes on to the next one
  if (!s.InsideChange && s.LastMatchRecorded && IsTextLine(line) && p == s.last_match &&
      LineStartOf(ed.text.buffer, p) == s.last_match_line) {
    return down ? p + 1 : p - 1;
  }
  return p;
}

// ---------------------------------------------------------------------------
// the change

// the replacement at q; false (nothing changed) when it does not fit
bool Replace(CommandsContext& ed, TextPos q) {
  const SearchState& s = Search(ed);
  const int old_length = s.search_length;
  const int new_length = s.change_length;
  const TextPos after = static_cast<TextPos>(q + old_length);
  if (new_length > old_length) {
    if (!OpenGap(ed.text.buffer, after, static_cast<uint16_t>(new_length - old_length),
                 ChangeKind::Edit))
      return false;
  } else if (new_length < old_length) {
    CloseGap(ed.text.buffer, after, static_cast<uint16_t>(old_length - new_length),
             ChangeKind::Edit);
  }
  ed.text.buffer.Write(q, {s.change_argument.data(), static_cast<size_t>(new_length)},
                       ChangeKind::Edit);
  TakeTextChange(ed, {q, static_cast<uint16_t>(old_length), static_cast<uint16_t>(new_length)});
  return true;
}

void RunChange(CommandsContext& ed, SearchDirection direction, StartMode start, uint16_t count) {
  SearchState& s = Search(ed);
  TextState& t = ed.text;
  if (!CommitWindow(ed) || t.buffer.BelowMinimum) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  if (ReadOnlyRefused(ed)) return;
  WindowTrack track(ed);
  s.ChangedCount = 0;
  uint16_t left = count;
  bool full = false;
  TextPos last{0};
  SearchOutcome found = SearchText(ed, direction, start, 1);
  if (found == SearchOutcome::Refused) return;
  while (found == SearchOutcome::Found) {
    const TextPos q = s.last_match;
    if (!Replace(ed, q)) {
      full = true;
      break;
    }
    track.Shift(q, s.change_length - s.search_length);
    last = q;
    ++s.ChangedCount;
    if (!s.CountAll && --left == 0) break;
    if (direction == SearchDirection::Down) {
      s.continue_at = static_cast<TextPos>(q + s.change_length);
    } else {
      if (q == kTextStart) break;
      s.continue_at = static_cast<TextPos>(q - 1);
    }
    found = SearchText(ed, direction, StartMode::Continue, 1);
  }
  if (s.ChangedCount == 0) {
    if (full) {
      ShowResult(ed, kBufferFull, 0, false, true);
    } else {
      ShowResult(ed, kNoChanges, std::nullopt, s.segment_notice);
    }
    return;
  }
  ShowLastChange(ed, track, last);
  if (full) {
    ShowResult(ed, kBufferFull, s.ChangedCount, false, true);
  } else if (ed.profile.EditOption(edit_option::kAutoFormat)) {
    ReformatAfterChange(ed);
  } else {
    ShowResult(ed, kChangesMade, s.ChangedCount, s.segment_notice);
  }
}

}  // namespace

SearchOutcome SearchText(CommandsContext& ed, SearchDirection direction, StartMode start,
                         uint16_t count) {
  SearchState& s = Search(ed);
  TextState& t = ed.text;
  s.direction = direction;
  s.start_mode = start;
  // inside a change the run has already been prepared, and its window is
  // rebuilt at the end
  if (!s.InsideChange) {
    s.segment_notice = !WholeFileInBuffer(ed);
    DrawRows(ed, t.CursorRow, 1);
  }
  const bool count_all = count == kCountAll;
  if (!s.InsideChange) s.CountAll = count_all;
  s.remaining = count;
  s.FoundCount = 0;
  if (!s.InsideChange && !CommitOrRefuse(ed)) return SearchOutcome::Refused;
  if (TextEnd(ed) == kTextStart) {
    ErrorMessage(ed, kTextEmptyMessage);
    return SearchOutcome::Refused;
  }

  int origin = s.continue_at;
  if (start == StartMode::FromFirstLine) {
    origin = kTextStart;
  } else if (start == StartMode::FromLastLine) {
    origin = TextEnd(ed) - 1;
  } else if (start == StartMode::FromCursor) {
    const std::optional<int> from = CursorOrigin(ed);
    if (!from) return SearchOutcome::Refused;
    origin = *from;
  }

  const std::optional<TextPos> q = Scan(ed, origin, count_all);
  if (!q) {
    if (s.InsideChange) return SearchOutcome::NotFound;
    if (count_all) {
      ShowResult(ed, kOccurrences, s.FoundCount, s.segment_notice);
    } else {
      ShowResult(ed, kNotFound, std::nullopt, s.segment_notice);
    }
    return SearchOutcome::NotFound;
  }
  s.last_match_line = LineStartOf(ed.text.buffer, *q);
  s.last_match = *q;
  s.LastMatchRecorded = true;
  if (!s.InsideChange) ShowMatch(ed, *q);
  return SearchOutcome::Found;
}

void ChangeText(CommandsContext& ed, SearchDirection direction, StartMode start, uint16_t count) {
  SearchState& s = Search(ed);
  s.segment_notice = !WholeFileInBuffer(ed);
  DrawRows(ed, ed.text.CursorRow, 1);
  s.InsideChange = true;
  s.CountAll = count == kCountAll;
  RunChange(ed, direction, start, count);
  s.InsideChange = false;
}

}  // namespace scrivon
