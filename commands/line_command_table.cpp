// The line-command table and the handlers of its commands. Each handler
// works on the frame the execution filled in and answers whether the pending
// entries are cancelled and the text area rebuilt.
#include <algorithm>
#include <array>
#include <cstring>

#include "commands/commands_context.h"
#include "commands/formatting.h"
#include "commands/line_commands.h"
#include "commands/line_end_edit.h"
#include "files/file_slot.h"
#include "files/print.h"
#include "platform/letter_case.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "text/cursor_motion.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

namespace lf = line_command_flag;
namespace pf = pending_flag;
using line_answer::kCancelAll;
using line_answer::kRebuild;

constexpr Template kExtractNotOpen = "EXTRACT file is NOT open. Request cancelled\n";
constexpr Template kGatherTooLong = "GATHER will exceed maximum line length. Request cancelled.\n";

// a gathered line's characters and its line feed stay below 255
constexpr uint16_t kGatherLimit = 255;

// The frame comes back by reference: Execute passes this same LineOp to Rebuild after the handler
// returns, so a handler steers the refilled window by changing anchor_position.
LineOp& Op(CommandsContext& ed) { return ed.commands.line_commands.op; }
TextBuffer& Buffer(CommandsContext& ed) { return ed.text.buffer; }

// under line marks, a block whose last line is continued (or the file's
// last line) ends with that line's real end wherever it goes: the end bytes
// its copy takes in place of the block's own
struct BlockEnd {
  uint8_t bytes[kMostLineEndBytes] = {};
  uint16_t size = 0;      // the block's own end bytes, replaced
  uint16_t new_size = 0;  // the bytes that take their place
};

BlockEnd EndOfBlock(CommandsContext& ed, const LineOp& op) {
  const TextBuffer& buf = Buffer(ed);
  const TextPos last_line = LineStartOf(buf, op.last);
  const FoundLineEnd found = LineEndAt(buf.View(), last_line, op.last);
  BlockEnd end;
  if (found.end != LineEnd::Continued && found.end != LineEnd::None) return end;
  end.size = static_cast<uint16_t>(found.size);
  end.new_size = static_cast<uint16_t>(
      LineEndBytes(RealLineEnd(ed, last_line), ed.session.line_marks, end.bytes));
  return end;
}

// the line above the destination gets its real end when it is continued;
// the frame moves along with the text
void EndLineAboveDestination(CommandsContext& ed, LineOp& op) {
  if (op.destination == kTextStart) EndOutputLine(ed, RealLineEnd(ed, kTextStart));
  const TextPos above_end = op.destination;
  const int delta = EndLineAbove(ed, op.destination);
  if (delta == 0) return;
  auto moved = [&](TextPos p) { return static_cast<TextPos>(p + delta); };
  op.destination = moved(op.destination);
  if (op.first >= above_end) op.first = moved(op.first);
  if (op.last + 1 >= above_end) op.last = moved(op.last);
  if (op.anchor_position >= above_end) op.anchor_position = moved(op.anchor_position);
  op.length = static_cast<uint16_t>(op.last - op.first + 1);
}

// the range copied to the destination. When the destination lies before the
// range, the range and the entries on it move up with the gap.
bool CopyRange(CommandsContext& ed) {
  LineOp& op = Op(ed);
  TextBuffer& buf = Buffer(ed);
  if (buf.BelowMinimum || buf.free_space - MinimumFree < op.length) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return false;
  }
  EndLineAboveDestination(ed, op);
  const BlockEnd end = EndOfBlock(ed, op);
  const auto body = static_cast<uint16_t>(op.length - end.size);
  const auto size = static_cast<uint16_t>(body + end.new_size);
  if (!OpenGap(buf, op.destination, size, ChangeKind::Edit)) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return false;
  }
  if (op.DestinationBefore) {
    op.first = static_cast<TextPos>(op.first + size);
    op.last = static_cast<TextPos>(op.last + size);
    PendingCommands& p = ed.commands.line_commands.pending;
    for (LineCommandEntry* e : {&p.source, &p.end}) {
      if (!p.Has(e->slot)) continue;
      e->position = static_cast<TextPos>(e->position + size);
      e->on_start_bar = false;
    }
    if (op.anchor_position > op.destination) {
      op.anchor_position = static_cast<TextPos>(op.anchor_position + size);
    }
  }
  const std::span<uint8_t> copy = buf.Overwrite(op.destination, size, ChangeKind::Edit);
  std::memmove(copy.data(), buf.Data() + op.first, body);
  if (end.size == 0) {
    std::memmove(copy.data() + body, buf.Data() + op.first + body, op.length - body);
  } else {
    std::copy_n(end.bytes, end.new_size, copy.data() + body);
  }
  return true;
}

// the lines from `first` to the line feed at `last` leave the text; the line
// above them, when continued, takes the end of the last of them, so that
// the pieces around them join and the last piece's end is kept
void RemoveLines(CommandsContext& ed, TextPos first, TextPos last) {
  TextBuffer& buf = Buffer(ed);
  const LineEnd gone = LineEndAt(buf.View(), LineStartOf(buf, last), last).end;
  CloseGap(buf, static_cast<TextPos>(last + 1), static_cast<uint16_t>(last - first + 1),
           ChangeKind::Edit);
  if (first == kTextStart) {
    // the output's open line loses its last piece
    if (gone != LineEnd::Continued) EndOutputLine(ed, gone);
    return;
  }
  const TextPos above = SkipLinesBack(buf, first, 1).position;
  if (IsContinued(buf, above) && gone != LineEnd::Continued) SetLineEnd(ed, above, gone);
}

uint8_t CopyLines(CommandsContext& ed) {
  if (!CopyRange(ed)) return kCancelAll;
  return kCancelAll | kRebuild;
}

// the source stays pending for the next A or B
uint8_t RepeatCopyLines(CommandsContext& ed) {
  PendingCommands& p = ed.commands.line_commands.pending;
  p.flags |= pf::kRepeatCopy;
  const bool copied = CopyRange(ed);
  p.flags = static_cast<uint8_t>(p.flags & ~pf::kRepeatCopy);
  if (!copied) return kCancelAll;
  // Only the A or B entry goes. As the answer leaves out kCancelAll, Execute keeps the source, and
  // the end line of a block, for another destination.
  CancelPendingDestination(ed);
  return kRebuild;
}

uint8_t MoveLines(CommandsContext& ed) {
  if (!CopyRange(ed)) return kCancelAll;
  LineOp& op = Op(ed);
  const TextPos was_end = Buffer(ed).text_end;
  RemoveLines(ed, op.first, op.last);
  // what the removal took from before the copy moves it up
  const int removed = was_end - Buffer(ed).text_end;
  op.anchor_position =
      op.DestinationBefore ? op.destination : static_cast<TextPos>(op.destination - removed);
  return kCancelAll | kRebuild;
}

uint8_t DeleteLines(CommandsContext& ed) {
  LineOp& op = Op(ed);
  RemoveLines(ed, op.first, op.last);
  op.anchor_position = op.first;
  return kCancelAll | kRebuild;
}

// the lines go to the end of the extract file, each line feed as CR LF
uint8_t ExtractLines(CommandsContext& ed) {
  const LineOp& op = Op(ed);
  FileSlot& slot = ed.files.Slot(SlotId::Extract);
  if (!slot.Has(FileSlot::Assigned)) {
    ErrorMessage(ed, kExtractNotOpen);
    return kCancelAll;
  }
  if (Buffer(ed).text_end == kTextStart) {
    ErrorMessage(ed, kTextEmptyMessage);
    return kCancelAll;
  }
  if (!EnsureOpen(ed, SlotId::Extract)) return kCancelAll;
  // the extract's last line gets a real end, also when it is continued
  if (!AppendTextToSlot(ed, SlotId::Extract, op.first, static_cast<TextPos>(op.last + 1))) {
    CloseWithEndMark(ed, SlotId::Extract);
    // Clearing the flags also drops Assigned, so after a failed write the next E or EE stops at
    // the first test above.
    slot.flags = 0;
  } else {
    CloseBetweenSegments(ed, SlotId::Extract);
  }
  return kCancelAll | kRebuild;
}

// every line end but the last becomes a blank (none between the pieces of
// one line), and the line keeps the last one's end
uint8_t GatherLines(CommandsContext& ed) {
  const LineOp& op = Op(ed);
  TextBuffer& buf = Buffer(ed);
  std::array<uint8_t, kGatherLimit + kMostLineEndBytes> gathered{};
  int size = 0;
  TextPos line = op.first;
  for (;;) {
    const TextPos lf = LineFeedOf(buf, line);
    const FoundLineEnd end = LineEndAt(buf.View(), line, lf);
    const int text = lf + 1 - static_cast<int>(end.size) - line;
    const bool last = lf >= op.last;
    const int blank = last || end.end == LineEnd::Continued ? 0 : 1;
    // the gathered characters and the one line feed stay below the limit
    if (size + text + blank + 1 >= kGatherLimit) {
      ErrorMessage(ed, kGatherTooLong);
      return kCancelAll;
    }
    std::copy_n(buf.Data() + line, text, gathered.begin() + size);
    size += text;
    if (last) {
      std::copy_n(buf.Data() + lf + 1 - end.size, end.size, gathered.begin() + size);
      size += static_cast<int>(end.size);
      break;
    }
    if (blank != 0) gathered[size++] = kBlank;
    line = static_cast<TextPos>(lf + 1);
  }
  // the gathered line is never longer than the lines it replaces
  if (size < op.length) {
    CloseGap(buf, static_cast<TextPos>(op.last + 1), static_cast<uint16_t>(op.length - size),
             ChangeKind::Edit);
  }
  buf.Write(op.first, {gathered.data(), static_cast<size_t>(size)}, ChangeKind::Edit);
  return kCancelAll | kRebuild;
}

uint8_t ConvertCase(CommandsContext& ed, uint8_t (*convert)(uint8_t)) {
  const LineOp& op = Op(ed);
  TextBuffer& buf = Buffer(ed);
  const std::span<uint8_t> lines =
      buf.Overwrite(op.first, static_cast<uint16_t>(op.last - op.first + 1), ChangeKind::Edit);
  for (uint8_t& b : lines) b = convert(b);
  return kCancelAll | kRebuild;
}

uint8_t LowerCase(CommandsContext& ed) { return ConvertCase(ed, ToLowerCase); }
uint8_t UpperCase(CommandsContext& ed) { return ConvertCase(ed, ToUpperCase); }

// the line from `start` to its line feed at `end` with each tab replaced by
// the blanks up to the next tab stop; false when it has no tab or would
// pass the last column (the line is then left as it is)
bool ExpandLine(const CommandsContext& ed, TextPos start, TextPos end,
                std::array<uint8_t, kLineColumns>& out, int& length) {
  const TextBuffer& buf = ed.text.buffer;
  const auto fill = ed.profile.TabFillTable();
  bool any_tab = false;
  length = 0;
  for (int p = start; p < end; ++p) {
    const uint8_t b = buf.At(p);
    const int blanks = b == kTab ? 1 + fill[std::min(length, kLineColumns - 1)] : 1;
    if (length + blanks > kLineColumns) return false;
    if (b == kTab) {
      any_tab = true;
      std::fill_n(out.begin() + length, blanks, kBlank);
    } else {
      out[length] = b;
    }
    length += blanks;
  }
  return any_tab;
}

uint8_t ExpandTabs(CommandsContext& ed) {
  LineOp& op = Op(ed);
  TextBuffer& buf = Buffer(ed);
  std::array<uint8_t, kLineColumns> out{};
  int line = op.first;
  int range_end = op.last + 1;
  while (line < range_end) {
    const auto* lf_at =
        static_cast<const uint8_t*>(std::memchr(buf.Data() + line, kLineFeed, range_end - line));
    int line_feed = lf_at == nullptr ? range_end - 1 : static_cast<int>(lf_at - buf.Data());
    int length = 0;
    if (ExpandLine(ed, static_cast<TextPos>(line), static_cast<TextPos>(line_feed), out, length)) {
      const auto growth = static_cast<uint16_t>(length - (line_feed - line));
      if (growth > 0 && !OpenGap(buf, static_cast<TextPos>(line_feed), growth, ChangeKind::Edit)) {
        ErrorMessage(ed, kSpaceShortageMessage);
        break;
      }
      buf.Write(static_cast<TextPos>(line), {out.data(), static_cast<size_t>(length)},
                ChangeKind::Edit);
      line_feed += growth;
      range_end += growth;
    }
    line = line_feed + 1;
    if (buf.BelowMinimum) {
      ErrorMessage(ed, kSpaceShortageMessage);
      break;
    }
  }
  op.last = static_cast<TextPos>(range_end - 1);
  // the range counts as changed even where no line had a tab
  buf.SetTextModified(true);
  return kCancelAll | kRebuild;
}

uint8_t PrintRange(CommandsContext& ed) {
  const LineOp& op = Op(ed);
  PrintLines(ed, op.first, op.last);
  // The text is unchanged, so the rows stay as they are and only the entries are cancelled.
  return kCancelAll;
}

uint8_t ShowColumns(CommandsContext& ed) {
  ShowScale(ed);
  return kCancelAll;
}

uint8_t Format(CommandsContext& ed, FormatKind kind) {
  const LineOp& op = Op(ed);
  // The formatter's answer passes straight through, so a run without a defined right margin
  // cancels the entries but does not refill the rows.
  return FormatLines(ed, op.first, op.last, kind);
}

uint8_t FillFormat(CommandsContext& ed) { return Format(ed, FormatKind::Fill); }
uint8_t JustifyFormat(CommandsContext& ed) { return Format(ed, FormatKind::Justify); }
uint8_t CentreFormat(CommandsContext& ed) { return Format(ed, FormatKind::Centre); }
uint8_t ModeFormat(CommandsContext& ed) { return Format(ed, FormatKind::FormatMode); }

// A and B need no handler, because Execute runs only with a source entry and takes the handler
// from that.
constexpr uint8_t kDestinationRow = lf::kDestination;
constexpr uint8_t kSingleRow = lf::kSingle | lf::kCountAllowed;
// With kNeedsDestination set, CollectLineCommand holds the command back until A or B is marked,
// which may be typed before or after it.
constexpr uint8_t kSingleWithDestination = kSingleRow | lf::kNeedsDestination;
constexpr uint8_t kBlockRow = lf::kBlock;
constexpr uint8_t kBlockWithDestination = lf::kBlock | lf::kNeedsDestination;

// abbreviations are tried in this order: "C" is C, "CO" is COLUMN
constexpr std::array<LineCommandRow, 31> kLineCommandTable = {{
    {"A", kLineCommandClass, {kDestinationRow, nullptr}},
    {"B", kLineCommandClass, {kDestinationRow, nullptr}},
    {"C", kLineCommandClass, {kSingleWithDestination, CopyLines}},
    {"CC", kLineCommandClass, {kBlockWithDestination, CopyLines}},
    {"CR", kLineCommandClass, {kSingleWithDestination, RepeatCopyLines}},
    {"CCR", kLineCommandClass, {kBlockWithDestination, RepeatCopyLines}},
    {"COLUMN", kLineCommandClass, {lf::kSingle, ShowColumns}},
    {"D", kLineCommandClass, {kSingleRow, DeleteLines}},
    {"DD", kLineCommandClass, {kBlockRow, DeleteLines}},
    {"E", kLineCommandClass, {kSingleRow, ExtractLines}},
    {"EE", kLineCommandClass, {kBlockRow, ExtractLines}},
    {"F", kLineCommandClass, {kSingleRow, FillFormat}},
    {"FF", kLineCommandClass, {kBlockRow, FillFormat}},
    {"G", kLineCommandClass, {kSingleRow, GatherLines}},
    {"GG", kLineCommandClass, {kBlockRow, GatherLines}},
    {"J", kLineCommandClass, {kSingleRow, JustifyFormat}},
    {"JJ", kLineCommandClass, {kBlockRow, JustifyFormat}},
    {"K", kLineCommandClass, {kSingleRow, CentreFormat}},
    {"KK", kLineCommandClass, {kBlockRow, CentreFormat}},
    {"L", kLineCommandClass, {kSingleRow, LowerCase}},
    {"LL", kLineCommandClass, {kBlockRow, LowerCase}},
    {"M", kLineCommandClass, {kSingleWithDestination, MoveLines}},
    {"MM", kLineCommandClass, {kBlockWithDestination, MoveLines}},
    {"P", kLineCommandClass, {kSingleRow, PrintRange}},
    {"PP", kLineCommandClass, {kBlockRow, PrintRange}},
    {"T", kLineCommandClass, {kSingleRow, ExpandTabs}},
    {"TT", kLineCommandClass, {kBlockRow, ExpandTabs}},
    {"U", kLineCommandClass, {kSingleRow, UpperCase}},
    {"UU", kLineCommandClass, {kBlockRow, UpperCase}},
    {"Z", kLineCommandClass, {kSingleRow, ModeFormat}},
    {"ZZ", kLineCommandClass, {kBlockRow, ModeFormat}},
}};

constexpr uint8_t FlagsOf(int row) { return kLineCommandTable[row].handler.flags; }
// These rows pin the table order and the flag bits at compile time: C in row 2 is 0x80 + 0x10 +
// 0x08 = 0x98, and CC in row 3 is 0x40 + 0x10 = 0x50. A row inserted ahead of them has to be
// reflected here.
static_assert(FlagsOf(0) == 0x20 && FlagsOf(2) == 0x98 && FlagsOf(3) == 0x50 &&
              FlagsOf(6) == 0x80 && FlagsOf(7) == 0x88 && FlagsOf(8) == 0x40);

}  // namespace

// The span refers to a table with static lifetime, so callers may keep it or pointers to its rows.
std::span<const LineCommandRow> LineCommandTable() { return kLineCommandTable; }

}  // namespace scrivon
