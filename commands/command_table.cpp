/*
 * Runs one typed command line: the text is split at blanks, its first word is matched against a
 * fixed table of verbs, and the handler of the row found is called. The words stay in
 * ed.commands.words, where the handlers look for their parameters, so a handler must be done with
 * them before another line is split. A line of blanks does nothing and shows no message.
 */
#include "commands/command_table.h"

#include <array>

#include "commands/file_commands.h"
#include "commands/merge.h"
#include "commands/movement_commands.h"
#include "commands/search_change.h"
#include "commands/undo_commands.h"
#include "core/editor.h"
#include "files/print.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

// the order decides abbreviations: the first row whose name begins with the
// typed verb runs
constexpr std::array<CommandRow, 38> kCommandTable = {{
    {"BOTTOM", kCommandClass, BottomCommand},
    {"CD", kCommandClass, ChangeDownCommand},
    {"CHANGED", kCommandClass, ChangeDownCommand},
    {"CU", kCommandClass, ChangeUpCommand},
    {"CHANGEU", kCommandClass, ChangeUpCommand},
    {"CF", kCommandClass, ChangeFirstCommand},
    {"CHANGEF", kCommandClass, ChangeFirstCommand},
    {"CL", kCommandClass, ChangeLastCommand},
    {"CHANGEL", kCommandClass, ChangeLastCommand},
    {"COLUMN", kCommandClass, ColumnCommand},
    {"DOWN", kCommandClass, DownCommand},
    {"DIR", kCommandClass, DirectoryCommand},
    {"END", kCommandClass, EndCommand},
    {"ECLOSE", kCommandClass, ExtractCloseCommand},
    {"EOPEN", kCommandClass, ExtractOpenCommand},
    {"FILES", kCommandClass, FilesCommand},
    {"GET", kCommandClass, GetCommand},
    {"LEFT", kCommandClass, LeftCommand},
    {"LINENO", kCommandClass, LineNumberCommand},
    {"MERGE", kCommandClass, MergeCommand},
    {"MLOAD", kCommandClass, MacroLoadCommand},
    {"NEXT", kCommandClass, NextCommand},
    {"PRINT", kCommandClass, PrintCommand},
    {"PUT", kCommandClass, PutCommand},
    {"QUIT", kCommandClass, QuitCommand},
    {"RIGHT", kCommandClass, RightCommand},
    {"SD", kCommandClass, SearchDownCommand},
    {"SEARCHD", kCommandClass, SearchDownCommand},
    {"SU", kCommandClass, SearchUpCommand},
    {"SEARCHU", kCommandClass, SearchUpCommand},
    {"SF", kCommandClass, SearchFirstCommand},
    {"SEARCHF", kCommandClass, SearchFirstCommand},
    {"SL", kCommandClass, SearchLastCommand},
    {"SEARCHL", kCommandClass, SearchLastCommand},
    {"TOP", kCommandClass, TopCommand},
    {"UP", kCommandClass, UpCommand},
    // after every older row, so that each abbreviation keeps its command
    {"UNDO", kCommandClass, UndoCommand},
    {"REDO", kCommandClass, RedoCommand},
}};

}  // namespace

// The table has static storage, so the span stays valid for the whole run. LookupVerb walks it
// from the top: "U" gives UP, "UN" gives UNDO, and "E" gives END before ECLOSE or EOPEN.
std::span<const CommandRow> CommandTable() { return kCommandTable; }

void RunCommandLine(Editor& ed, uint8_t* text, uint16_t length) {
  ParamList& words = ed.commands.words;
  if (!SplitWords(text, length, kBlankDelimiter, words)) return;
  // the verb is matched in upper case, changed in place
  UpperCaseRange(words.words[0].start, words.words[0].length);
  // The list's own index counts from 1: words[1] is the verb held in words.words[0], by now in
  // upper case. The other words keep the case typed, which a new file's name needs. A verb longer
  // than its row's name, such as "ENDS", matches nothing.
  const CommandRow* row = LookupVerb(CommandTable(), words[1].view(), kCommandClass);
  if (!row || !row->handler) {
    ErrorMessage(ed, "Command is NOT recognized.\n");
    return;
  }
  row->handler(ed);
}

}  // namespace scrivon
