// Which character set each file is read in, chosen once per file before
// its text is shown (SCRIVON_CHARSET and the locale), and what the input's
// last byte says about the end mark of the files written.
#pragma once

#include <string_view>

#include "files/file_slot.h"
#include "state/session_state.h"

namespace scrivon {

struct FilesContext;
struct FilesState;
class UnchangedBytes;

// SCRIVON_CHARSET ("auto", also when empty or unknown, "utf8" or "cp437")
// and whether the locale (LC_ALL, LC_CTYPE, LANG) is a UTF-8 one
void ChooseCharsets(FilesContext& ed, std::string_view setting);
// whether the setting and the locale let a file be read as UTF-8
bool Utf8Allowed(const FilesState& files);
// what the survey of a file found: its character set and, read as UTF-8,
// its own table of characters and whether it keeps sequences (characters
// for which the table has no byte) and holds glyph runs that would spell
// a character
struct FileSurvey {
  Charset charset = Charset::Cp437;
  CharTable table;
  bool keeps_sequences = false;
  bool glyph_runs_spell = false;
};

// the survey of the open file of `slot`, by a pass over the whole file (a
// fixed block at a time): UTF-8 when the setting and the locale allow it,
// the file is valid UTF-8 and its reading, with its table, comes back
// exactly. The bytes looked at are also given to `unchanged`, when there
// is one.
FileSurvey SurveyFile(FilesContext& ed, const FileSlot& slot, UnchangedBytes* unchanged = nullptr);
// the survey of the open INPUT file before its first segment: its
// character set and its table become the text's, and under SCRIVON_EOL=auto its last
// byte decides the end mark of the files written
void SurveyInput(FilesContext& ed);
// the text's character set as an edit session starts (its table empty
// until the input is surveyed): a new file's follows the setting and the
// locale; an input that is not read at once (Read Input
// off) is surveyed now, one that is at its first read
void ChooseTextCharset(FilesContext& ed);

}  // namespace scrivon
