// Text formatting: re-arranging the words of lines between the margins,
// steered by the paragraph-mode and indent tags in the text, and the
// questions and automatic runs that offer it after other changes.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/line_record.h"

namespace scrivon {

struct CommandsContext;

// how a run formats its lines
enum class FormatKind : uint8_t {
  Fill,        // F: words flow from line to line (tags above do not change it)
  Justify,     // J: as fill, full lines end at the right margin
  Centre,      // K: each line centred between the margins
  FormatMode,  // Z and every automatic run: as the Format Mode option says
};

// the mode a paragraph is formatted in
enum class ParagraphMode : uint8_t { Fill, Justify, Centre, None };

// formats the lines from line start `first` to `last`, the line feed of the
// range's last line, and answers as a line-command handler (CancelAll, and
// Rebuild unless the right margin is not defined). `follow`, when given, is
// a line start that moves with the text: a line that was rewritten takes it
// to the start of the line that replaced it. The caller commits the window
// first and rebuilds the rows after.
uint8_t FormatRange(CommandsContext& ed, TextPos first, TextPos last, FormatKind kind,
                    TextPos* follow = nullptr);
// the line commands' name for it
inline uint8_t FormatLines(CommandsContext& ed, TextPos first, TextPos last, FormatKind kind) {
  return FormatRange(ed, first, last, kind);
}

// paragraph bounds: a line ends a paragraph when it is blank, holds only
// tags, or begins with a paragraph-mode tag. The end from the line holding
// p: the line feed of the last line before the next line that ends a
// paragraph (or of the text's last line). The start: the nearest line at or
// above it that ends a paragraph, or text start.
TextPos ParagraphEnd(const CommandsContext& ed, TextPos p);
TextPos ParagraphStart(const CommandsContext& ed, TextPos p);

// the REFORM key: the paragraph at the cursor re-formatted, then key set 0
int ReformatParagraph(CommandsContext& ed);
// re-formats from the line before the line holding `first` to the end of the
// paragraph of the line holding `last`, and rebuilds the rows from there
void AutoFormatRange(CommandsContext& ed, TextPos first, TextPos last);
// Enter ended the editing of a changed line in the text (Auto Format on):
// the line above it to the end of its paragraph
void AutoFormatAfterEdit(CommandsContext& ed);
// INPUT mode ended: the lines typed in it, when Auto Format is on
void AutoFormatAfterInput(CommandsContext& ed);

// with Auto Format on and ReformatWanted set, asks the question until Y or
// N and on Y re-formats the whole text and shows its top; ReformatWanted is
// cleared in every case
void ReformatPrompt(CommandsContext& ed, std::string_view prompt);
// after a change (Auto Format on): "Re-format all text?" with the number of
// changes (SearchState::ChangedCount) in the first five characters
void ReformatAfterChange(CommandsContext& ed);
// after the option screens (MENUS, FILES): when a margin changed there
void ReformatAfterMargins(CommandsContext& ed);

}  // namespace scrivon
