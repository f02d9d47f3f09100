#include "commands/formatting.h"

namespace scrivon {

// the question and the re-formatting come with the formatter
void ReformatAfterChange(Editor&) {}

// the formatting itself comes with the formatter
void FormatLines(Editor&, TextPos, TextPos, FormatKind) {}

}  // namespace scrivon
