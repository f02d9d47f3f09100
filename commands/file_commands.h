// The file commands: END and QUIT end the session, GET, PUT and NEXT move
// through the file, EOPEN and ECLOSE open and close the extract file, and
// FILES, LINENO and DIR report. Each reads its words from the command line's
// list.
#pragma once

namespace scrivon {

struct Editor;

// saves the text (the rest of the input copied through the buffer, the TMP
// output renamed into place, the input kept as BAK or deleted) and ends the
// session
void EndCommand(Editor& ed);
// ends the session without saving, after asking when the text changed
void QuitCommand(Editor& ed);
// GET [count]: more lines of the input appended to the text
void GetCommand(Editor& ed);
// PUT [count]: the first lines written to the output and dropped from the
// buffer; false when nothing was put (refused, or a word was wrong)
bool PutLines(Editor& ed);
void PutCommand(Editor& ed);
// NEXT [count]: PUT, then GET, the window from the new start of the text
void NextCommand(Editor& ed);
// EOPEN name / ECLOSE: the extract file that line commands write to
void ExtractOpenCommand(Editor& ed);
void ExtractCloseCommand(Editor& ed);
// the file names and states on the message line
void FilesCommand(Editor& ed);
// the number of the cursor line within the buffer
void LineNumberCommand(Editor& ed);
// DIR [pattern]: the directory list for the pattern (kept for later DIRs)
void DirectoryCommand(Editor& ed);

// the END and QUIT key functions; result 0
int EndKey(Editor& ed);
int QuitKey(Editor& ed);

}  // namespace scrivon
