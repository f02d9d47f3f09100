#include "commands/line_commands.h"

#include <algorithm>
#include <cstring>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "platform/letter_case.h"
#include "screen/attributes.h"
#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

namespace lf = line_command_flag;
namespace pf = pending_flag;

constexpr Template kNotRecognized = "Line command NOT recognized.\n";
constexpr Template kDestinationDefined = "Destination is ALREADY defined.\n";
constexpr Template kDestinationNotAllowed = "Destination NOT allowed with this line command.\n";
constexpr Template kSubCommandDefined = "Sub-command ALREADY defined.\n";
constexpr Template kCountNotAllowed = "Count NOT allowed with this sub-command.\n";
constexpr Template kVerbConflicts = "Sub-command verb CONFLICTS with existing command.\n";
constexpr Template kSourceOverlap = "Source and destination OVERLAP.\n";
constexpr Template kPastEnd = "Block boundary extends past end of text.\n";
constexpr Template kPastStart = "Block boundary extends past start of text.\n";
constexpr Template kDestinationOverlaps = "Destination OVERLAPS data block.\n";
constexpr Template kBlockOverlap = "Block sub-commands OVERLAP.\n";

constexpr uint8_t kSlotBits = pf::kSourceSlot | pf::kEndSlot | pf::kDestinationSlot;

LineCommandState& State(CommandsContext& ed) { return ed.commands.line_commands; }
PendingCommands& Pending(CommandsContext& ed) { return State(ed).pending; }
TextPos TextEnd(const CommandsContext& ed) { return ed.text.buffer.text_end; }

LineCommandEntry& SlotEntry(PendingCommands& p, uint8_t slot) {
  if (slot == pf::kSourceSlot) return p.source;
  if (slot == pf::kEndSlot) return p.end;
  return p.destination;
}

uint8_t Flags(const LineCommandEntry& e) { return e.command.handler.flags; }

// the entry stands beside the line the record shows: a text line by its
// start, the END bar by the text end, the START bar when it was typed there
// (it has the first line's position, but shows where it was typed)
bool Holds(const CommandsContext& ed, const LineCommandEntry& e, const LineRecord& line) {
  if (line.Is(RecordKind::StartBar)) return e.on_start_bar;
  if (e.on_start_bar) return false;
  if (line.Is(RecordKind::EndBar)) return e.position == TextEnd(ed);
  return IsTextLine(&line) && e.position == line.text_position;
}

// the row's prefix field as the pending entries have it now: the text of an
// entry on its line in attribute 5, or the dots
void RefreshPrefix(CommandsContext& ed, ScreenRow r) {
  Row& row = RowAt(ed, r);
  if (row.line == nullptr || row.prefix == nullptr) return;
  LineRecord& prefix = *row.prefix;
  const std::string_view text = PendingEntryText(ed, *row.line);
  std::fill_n(prefix.data.begin(), prefix.FieldBytes(), 0);
  if (text.empty()) {
    SetOrdinaryPrefix(prefix, row.line);
    prefix.attribute = attr::kNormal;
  } else {
    std::copy(text.begin(), text.end(), prefix.data.begin());
    prefix.attribute = attr::kEmphasis;
  }
  prefix.flags = 0;
  prefix.length = 0;
  // row 24 holds the command line while commands are read; it shows the
  // prefix again when the command line gives the row back
  if (r < TextRows(ed) || ed.session.edit_mode != EditMode::Command) DrawRows(ed, r, 1);
}

// every row that shows the entry's text gets its prefix field refreshed
void RefreshRowsOf(CommandsContext& ed, const LineCommandEntry& e) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) continue;
    if (Holds(ed, e, *line)) RefreshPrefix(ed, r);
  }
}

void CancelSlot(CommandsContext& ed, uint8_t slot) {
  PendingCommands& p = Pending(ed);
  if (!p.Has(slot)) return;
  const LineCommandEntry gone = SlotEntry(p, slot);
  SlotEntry(p, slot) = {};
  p.flags = static_cast<uint8_t>(p.flags & ~slot);
  if (slot == pf::kSourceSlot) {
    p.flags = static_cast<uint8_t>(p.flags & ~(pf::kNegativeCount | pf::kAllCount));
    // the later line of a block becomes its only line
    if (p.Has(pf::kEndSlot)) {
      p.source = p.end;
      p.source.slot = pf::kSourceSlot;
      p.end = {};
      p.flags = static_cast<uint8_t>((p.flags & ~pf::kEndSlot) | pf::kSourceSlot);
    }
  }
  RefreshRowsOf(ed, gone);
  if ((p.flags & kSlotBits) == 0) {
    p.flags = 0;
    DisableFunction(ed, FunctionId::CancelLines);
    RestoreRow25(ed);
  }
}

bool IsLineStart(const TextBuffer& buf, TextPos p) {
  return p == kTextStart || (p <= buf.text_end && buf.At(p - 1) == kLineFeed);
}

// the line feed that ends the line holding p (p before text end)
TextPos LineEnd(const TextBuffer& buf, TextPos p) {
  const void* found = std::memchr(buf.Data() + p, kLineFeed, buf.text_end - p);
  if (found == nullptr) return static_cast<TextPos>(buf.text_end - 1);
  return static_cast<TextPos>(static_cast<const uint8_t*>(found) - buf.Data());
}

bool CountStart(uint8_t c) { return (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '+'; }

// the work entry's line from the cursor row: false when the row holds no
// line or the scale line
bool FillEntryLine(CommandsContext& ed, LineCommandEntry& e) {
  const TextBuffer& buf = ed.text.buffer;
  const LineRecord* line = RowAt(ed, e.row).line;
  if (line == nullptr) return false;
  if (line->Is(RecordKind::StartBar)) {
    e.position = kTextStart;
    e.line_length = 0;
    e.on_start_bar = true;
    return true;
  }
  if (line->Is(RecordKind::EndBar)) {
    e.position = buf.text_end;
    e.line_length = 0;
    return true;
  }
  if (!IsTextLine(line) || line->text_position >= buf.text_end) return false;
  // the second row of a line too wide for one record starts inside the
  // line: the command takes the whole line
  e.position = LineStartOf(buf, line->text_position);
  e.line_length = static_cast<uint16_t>(LineEnd(buf, e.position) - e.position + 1);
  return true;
}

void Store(PendingCommands& p, uint8_t slot, const LineCommandEntry& e) {
  LineCommandEntry& target = SlotEntry(p, slot);
  target = e;
  target.slot = slot;
  p.flags |= slot;
}

// the accepted text goes back into the field, which the cancel of an entry
// on the same line may have reset
void ShowAccepted(CommandsContext& ed, LineRecord& prefix, const LineCommandEntry& e) {
  std::fill_n(prefix.data.begin(), prefix.FieldBytes(), 0);
  int n = 0;
  while (n < kPrefixColumns && e.text[n] != 0) {
    prefix.data[n] = e.text[n];
    ++n;
  }
  prefix.data[n] = kLineFeed;
  prefix.flags = 0;
  prefix.attribute = attr::kEmphasis;
  DrawRows(ed, e.row, 1);
}

// the row of the rebuilt window that shows the position
ScreenRow RowShowing(CommandsContext& ed, TextPos p, ScreenRow fallback) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) break;
    if (line->Is(RecordKind::EndBar) && p >= TextEnd(ed)) return r;
    if (IsTextLine(line) && line->text_position == p) return r;
  }
  return fallback;
}

// the text area from the anchor: the anchor's line on the anchor's row, the
// cursor on the row above it so that the key that ended the entry moves on
// to it
void Rebuild(CommandsContext& ed, const LineOp& op) {
  TextState& t = ed.text;
  const TextPos anchor = std::min(op.anchor_position, t.buffer.text_end);
  const ScreenRow anchor_row = std::clamp(op.anchor_row, ScreenRow{1}, ScreenRow{TextRows(ed)});
  const TextPos top = SkipLinesBack(ed.text.buffer, anchor, anchor_row.value() - 1).position;
  FillRows(ed, ScreenRow{1}, TextRows(ed), top);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  const ScreenRow shown = RowShowing(ed, anchor, anchor_row);
  t.CursorRow = std::max(ScreenRow{1}, shown - 1);
  t.CursorColumn = LineColumn{t.ScrollOffset + 1};
}

// an entry keeps its place through line edits only; a change of the text by
// another route may have left it off the start of a line
bool EntryInText(const CommandsContext& ed, const LineCommandEntry& e) {
  return e.position <= TextEnd(ed) && IsLineStart(ed.text.buffer, e.position);
}

bool Fail(CommandsContext& ed, Template message) {
  ErrorMessage(ed, message);
  return false;
}

// fills the frame from the pending entries; false (after its message) when
// the entries do not make a range
bool FillFrame(CommandsContext& ed, LineOp& op) {
  const PendingCommands& p = Pending(ed);
  const TextBuffer& buf = ed.text.buffer;
  const TextPos end = buf.text_end;
  const LineCommandEntry& src = p.source;
  op = LineOp{};
  op.anchor_position = src.position;
  op.anchor_row = src.row;

  // a count of 0 reaches as far as "*"
  const bool all = p.Has(pf::kAllCount) || src.count == 0;
  if ((Flags(src) & lf::kBlock) != 0) {
    op.first = src.position;
    if (op.first >= end) return Fail(ed, kPastEnd);
    const LineCommandEntry& last = p.end;
    op.last = last.position >= end ? static_cast<TextPos>(end - 1) : LineEnd(buf, last.position);
  } else if (!p.Has(pf::kNegativeCount)) {
    op.first = src.position;
    if (op.first >= end) return Fail(ed, kPastEnd);
    op.last = all ? static_cast<TextPos>(end - 1)
                  : static_cast<TextPos>(
                        SkipLinesForward(ed.text.buffer, op.first, src.count).position - 1);
  } else {
    if (src.position == kTextStart) return Fail(ed, kPastStart);
    op.last = src.position >= end ? static_cast<TextPos>(end - 1) : LineEnd(buf, src.position);
    op.first =
        all ? kTextStart : SkipLinesBack(ed.text.buffer, src.position, src.count - 1).position;
  }
  op.count = src.count;
  op.handler = src.command.handler.handler;

  if (p.Has(pf::kDestinationSlot)) {
    const LineCommandEntry& d = p.destination;
    const bool after = d.command.name == "A";
    if (d.position >= end) {
      op.destination = end;
    } else {
      op.destination = after ? static_cast<TextPos>(LineEnd(buf, d.position) + 1) : d.position;
    }
    op.has_destination = true;
    op.anchor_position = op.destination;
    op.anchor_row = d.row;
    if (op.first >= op.destination) {
      op.DestinationBefore = true;
    } else if (op.last >= op.destination) {
      return Fail(ed, kDestinationOverlaps);
    }
  }
  if (op.first > op.last) return Fail(ed, kBlockOverlap);
  op.length = static_cast<uint16_t>(op.last - op.first + 1);
  return true;
}

// runs the complete command; an error before its handler leaves every entry
// pending
void Execute(CommandsContext& ed) {
  PendingCommands& p = Pending(ed);
  if (!CommitOrRefuse(ed)) return;
  for (uint8_t slot : {pf::kSourceSlot, pf::kEndSlot, pf::kDestinationSlot}) {
    if (p.Has(slot) && !EntryInText(ed, SlotEntry(p, slot))) {
      CancelAllPending(ed);
      ErrorMessage(ed, kNotAllowedMessage);
      return;
    }
  }
  LineOp& op = State(ed).op;
  if (!FillFrame(ed, op)) return;
  const uint8_t answer = op.handler != nullptr ? op.handler(ed) : line_answer::kCancelAll;
  const bool rebuild = (answer & line_answer::kRebuild) != 0;
  // the rows still hold the text as it was; they go first, so that the
  // cancelling below touches none of them
  if (rebuild) ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
  if ((answer & line_answer::kCancelAll) != 0) CancelAllPending(ed);
  if (rebuild) Rebuild(ed, op);
}

}  // namespace

namespace {

// the words of a typed entry, split where the count begins: ‹D5› is "D" and
// "5", ‹CC*› "CC" and "*"; the words point into `text`
struct TypedWords {
  uint8_t text[kPrefixColumns + 1] = {};
  ParamList words;
};

bool SplitTypedWords(CommandsContext& ed, const LineCommandEntry& work, int typed,
                     TypedWords& typed_words) {
  std::copy_n(work.text.begin(), typed, typed_words.text);
  typed_words.text[typed] = kLineFeed;
  ParamList& words = typed_words.words;
  if (!SplitWords(typed_words.text, kPrefixColumns, kBlankDelimiter, words)) return false;
  if (words.count == 1) {
    Word& word = words.words[0];
    uint16_t at = 0;
    while (at < word.length && !CountStart(word.start[at])) ++at;
    if (at == 0) return Fail(ed, kNotRecognized);
    if (at < word.length) {
      words.words[1] = Word{word.start + at, static_cast<uint16_t>(word.length - at)};
      word.length = at;
      words.count = 2;
    }
  }
  return true;
}

// the entry of a single-line command (with its count) into the source slot
bool StoreSingle(CommandsContext& ed, LineCommandEntry& work, ParamList& words) {
  PendingCommands& p = Pending(ed);
  const uint8_t flags = work.command.handler.flags;
  if (p.Has(pf::kSourceSlot)) return Fail(ed, kSubCommandDefined);
  if (p.Has(pf::kDestinationSlot) && (flags & lf::kNeedsDestination) == 0) {
    return Fail(ed, kDestinationNotAllowed);
  }
  uint8_t count_flags = 0;
  if (words.count >= 2) {
    if ((flags & lf::kCountAllowed) == 0) return Fail(ed, kCountNotAllowed);
    const std::optional<Count> count = ParseCount(ed, words[2]);
    if (!count) return false;
    work.count = count->value;
    if (count->negative()) count_flags |= pf::kNegativeCount;
    if (count->all()) count_flags |= pf::kAllCount;
  }
  Store(p, pf::kSourceSlot, work);
  p.flags |= count_flags;
  return true;
}

// one end of a block command: the source, or the end (the two in text order)
bool StoreBlockEnd(CommandsContext& ed, const LineCommandEntry& work, bool has_count) {
  PendingCommands& p = Pending(ed);
  const bool source = p.Has(pf::kSourceSlot);
  if (has_count) return Fail(ed, kCountNotAllowed);
  if (source && p.source.command.name != work.command.name) return Fail(ed, kVerbConflicts);
  if (p.Has(pf::kDestinationSlot) && (work.command.handler.flags & lf::kNeedsDestination) == 0) {
    return Fail(ed, kDestinationNotAllowed);
  }
  if (!source) {
    Store(p, pf::kSourceSlot, work);
    return true;
  }
  if (p.Has(pf::kEndSlot)) return Fail(ed, kSubCommandDefined);
  if (p.source.position == work.position) return Fail(ed, kSourceOverlap);
  if (work.position > p.source.position) {
    Store(p, pf::kEndSlot, work);
  } else {
    Store(p, pf::kEndSlot, p.source);
    Store(p, pf::kSourceSlot, work);
  }
  return true;
}

// the checked entry into its slot; false (told) when it does not fit those
// pending
bool StoreEntry(CommandsContext& ed, LineCommandEntry& work, ParamList& words) {
  PendingCommands& p = Pending(ed);
  const uint8_t flags = work.command.handler.flags;
  if ((flags & lf::kDestination) != 0) {
    const bool source = p.Has(pf::kSourceSlot);
    if (p.Has(pf::kDestinationSlot)) return Fail(ed, kDestinationDefined);
    if (source && (Flags(p.source) & lf::kNeedsDestination) == 0) {
      return Fail(ed, kDestinationNotAllowed);
    }
    Store(p, pf::kDestinationSlot, work);
    return true;
  }
  if ((flags & lf::kSingle) != 0) return StoreSingle(ed, work, words);
  return StoreBlockEnd(ed, work, words.count >= 2);
}

}  // namespace

bool CollectLineCommand(CommandsContext& ed, LineRecord& prefix) {
  TextState& t = ed.text;
  PendingCommands& p = Pending(ed);
  LineCommandEntry& work = State(ed).work;
  work = {};
  int typed = 0;
  while (typed < kPrefixColumns && prefix.data[typed] != kLineFeed && prefix.data[typed] != 0) {
    work.text[typed] = prefix.data[typed];
    ++typed;
  }
  work.row = t.CursorRow;
  const bool erased = prefix.Has(RecordFlag::Erased);
  if (const LineRecord* line = RowAt(ed, t.CursorRow).line; line != nullptr) {
    CancelPendingOnLine(ed, *line);
  }
  if (erased) return false;

  TypedWords typed_words;
  if (!SplitTypedWords(ed, work, typed, typed_words)) return false;
  ParamList& words = typed_words.words;
  Word& verb = words.words[0];
  UpperCaseRange(verb.start, verb.length);
  const LineCommandRow* row = LookupVerb(LineCommandTable(), verb.view(), kLineCommandClass);
  if (row == nullptr) return Fail(ed, kNotRecognized);

  work.command = *row;
  if (!FillEntryLine(ed, work)) return Fail(ed, kNotAllowedMessage);
  if (!StoreEntry(ed, work, words)) return false;
  ShowAccepted(ed, prefix, work);

  if (!p.Has(pf::kCommandsPending)) {
    p.flags |= pf::kCommandsPending;
    EnableFunction(ed, FunctionId::CancelLines);
    RestoreRow25(ed);
  }
  const bool complete =
      p.Has(pf::kSourceSlot) && ((Flags(p.source) & lf::kSingle) != 0 || p.Has(pf::kEndSlot)) &&
      (p.Has(pf::kDestinationSlot) || (Flags(p.source) & lf::kNeedsDestination) == 0);
  if (complete) Execute(ed);
  return true;
}

void CancelAllPending(CommandsContext& ed) {
  CancelSlot(ed, pf::kEndSlot);
  CancelSlot(ed, pf::kSourceSlot);
  CancelSlot(ed, pf::kDestinationSlot);
}

void CancelPendingOnLine(CommandsContext& ed, const LineRecord& line) {
  PendingCommands& p = Pending(ed);
  for (uint8_t slot : {pf::kEndSlot, pf::kSourceSlot, pf::kDestinationSlot}) {
    if (!p.Has(slot)) continue;
    const LineCommandEntry& e = SlotEntry(p, slot);
    if (Holds(ed, e, line)) CancelSlot(ed, slot);
  }
}

void CancelPendingDestination(CommandsContext& ed) { CancelSlot(ed, pf::kDestinationSlot); }

bool PendingOnRow(CommandsContext& ed, ScreenRow row) {
  const LineRecord* line = RowAt(ed, row).line;
  return line != nullptr && !PendingEntryText(ed, *line).empty();
}

std::string_view PendingEntryText(CommandsContext& ed, const LineRecord& line) {
  PendingCommands& p = Pending(ed);
  for (uint8_t slot : {pf::kSourceSlot, pf::kEndSlot, pf::kDestinationSlot}) {
    if (!p.Has(slot)) continue;
    const LineCommandEntry& e = SlotEntry(p, slot);
    if (!Holds(ed, e, line)) continue;
    size_t n = 0;
    while (n < e.text.size() && e.text[n] != 0) ++n;
    if (n == 0) continue;
    return {reinterpret_cast<const char*>(e.text.data()), n};
  }
  return {};
}

void ShiftPending(CommandsContext& ed, const TextChange& change) {
  PendingCommands& p = Pending(ed);
  for (uint8_t slot : {pf::kSourceSlot, pf::kEndSlot, pf::kDestinationSlot}) {
    if (!p.Has(slot)) continue;
    LineCommandEntry& e = SlotEntry(p, slot);
    // the START bar stays at the text start
    if (!e.on_start_bar) e.position = change.Moved(e.position);
  }
}

int CancelLinesKey(CommandsContext& ed) {
  CancelAllPending(ed);
  ShowKeySet(ed, 0);
  RestoreRow25(ed);
  return 0;
}

}  // namespace scrivon
