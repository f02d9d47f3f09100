// The file commands: END and QUIT end the session, GET, PUT and NEXT move
// through the file, EOPEN and ECLOSE open and close the extract file, and
// FILES, LINENO and DIR report. Each reads its words from the command line's
// list.
#pragma once

namespace scrivon {

struct CommandsContext;

// saves the text (the rest of the input copied through the buffer, the TMP
// output renamed into place, the input kept as BAK or deleted) and ends the
// session
void EndCommand(CommandsContext& ed);
// ends the session without saving, after asking when the text changed
void QuitCommand(CommandsContext& ed);
// GET [count]: more lines of the input appended to the text
void GetCommand(CommandsContext& ed);
// PUT [count]: the first lines written to the output and dropped from the
// buffer; false when nothing was put (refused, or a word was wrong)
bool PutLines(CommandsContext& ed);
void PutCommand(CommandsContext& ed);
// NEXT [count]: PUT, then GET, the window from the new start of the text
void NextCommand(CommandsContext& ed);
// EOPEN name / ECLOSE: the extract file that line commands write to
void ExtractOpenCommand(CommandsContext& ed);
void ExtractCloseCommand(CommandsContext& ed);
// the file names and states on the message line
void FilesCommand(CommandsContext& ed);
// the number of the cursor line within the buffer
void LineNumberCommand(CommandsContext& ed);

// the END and QUIT key functions; result 0
int EndKey(CommandsContext& ed);
int QuitKey(CommandsContext& ed);

}  // namespace scrivon
