/*
 * Steps back one line from an insertion point to reach the line above, once to choose its end and
 * again to write it.
 */
#include "commands/line_end_edit.h"

#include "commands/commands_context.h"

namespace scrivon {

bool IsContinued(const TextBuffer& buf, TextPos line_start) {
  return line_start < buf.text_end && PlaceOfLineEnd(buf, line_start).end == LineEnd::Continued;
}

std::optional<LineEnd> EndDueAbove(const CommandsContext& ed, TextPos at) {
  const TextBuffer& buf = ed.text.buffer;
  // The text start has no line above it to end.
  if (at == kTextStart || at > buf.text_end) return std::nullopt;
  return EndDueBeforeNew(ed, SkipLinesBack(buf, at, 1).position);
}

int EndLineAbove(CommandsContext& ed, TextPos at, std::optional<LineEnd> end) {
  if (!end) return 0;
  TextBuffer& buf = ed.text.buffer;
  const TextPos was_end = buf.text_end;
  SetLineEnd(ed, SkipLinesBack(buf, at, 1).position, *end);
  // Negative when the new end is shorter than the old one.
  return buf.text_end - was_end;
}

}  // namespace scrivon
