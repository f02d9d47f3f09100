/*
 * Turns a typed command line into a call of the function that carries it out. A fixed table pairs
 * upper-case names with handlers, and the dispatcher splits the line, looks up its first word and
 * calls the handler of the row found. Handlers receive only the editor, so arguments travel
 * through the shared word list in `ed.commands.words`, which must be filled before a handler runs.
 */
#include "core/command_table.h"

#include <array>

#include "commands/file_commands.h"
#include "commands/merge.h"
#include "commands/movement_commands.h"
#include "commands/print_command.h"
#include "commands/search_change.h"
#include "commands/undo_commands.h"
#include "core/editor.h"
#include "core/help_screen.h"
#include "files/print.h"
#include "options/directory_list.h"
#include "platform/letter_case.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

// the order decides abbreviations: the first row whose name begins with the
// typed verb runs
constexpr std::array<CommandRow, 40> kCommandTable = {{
    {"BOTTOM", kCommandClass, AsCommand<BottomCommand>},
    {"CD", kCommandClass, AsCommand<ChangeDownCommand>},
    {"CHANGED", kCommandClass, AsCommand<ChangeDownCommand>},
    {"CU", kCommandClass, AsCommand<ChangeUpCommand>},
    {"CHANGEU", kCommandClass, AsCommand<ChangeUpCommand>},
    {"CF", kCommandClass, AsCommand<ChangeFirstCommand>},
    {"CHANGEF", kCommandClass, AsCommand<ChangeFirstCommand>},
    {"CL", kCommandClass, AsCommand<ChangeLastCommand>},
    {"CHANGEL", kCommandClass, AsCommand<ChangeLastCommand>},
    {"COLUMN", kCommandClass, AsCommand<ColumnCommand>},
    {"DOWN", kCommandClass, AsCommand<DownCommand>},
    {"DIR", kCommandClass, AsCommand<DirectoryCommand>},
    {"END", kCommandClass, AsCommand<EndCommand>},
    {"ECLOSE", kCommandClass, AsCommand<ExtractCloseCommand>},
    {"EOPEN", kCommandClass, AsCommand<ExtractOpenCommand>},
    {"FILES", kCommandClass, AsCommand<FilesCommand>},
    {"GET", kCommandClass, AsCommand<GetCommand>},
    {"LEFT", kCommandClass, AsCommand<LeftCommand>},
    {"LINENO", kCommandClass, AsCommand<LineNumberCommand>},
    {"MERGE", kCommandClass, AsCommand<MergeCommand>},
    {"MLOAD", kCommandClass, AsCommand<MacroLoadCommand>},
    {"NEXT", kCommandClass, AsCommand<NextCommand>},
    {"PRINT", kCommandClass, AsCommand<PrintCommand>},
    {"PUT", kCommandClass, AsCommand<PutCommand>},
    {"QUIT", kCommandClass, AsCommand<QuitCommand>},
    {"RIGHT", kCommandClass, AsCommand<RightCommand>},
    {"SD", kCommandClass, AsCommand<SearchDownCommand>},
    {"SEARCHD", kCommandClass, AsCommand<SearchDownCommand>},
    {"SU", kCommandClass, AsCommand<SearchUpCommand>},
    {"SEARCHU", kCommandClass, AsCommand<SearchUpCommand>},
    {"SF", kCommandClass, AsCommand<SearchFirstCommand>},
    {"SEARCHF", kCommandClass, AsCommand<SearchFirstCommand>},
    {"SL", kCommandClass, AsCommand<SearchLastCommand>},
    {"SEARCHL", kCommandClass, AsCommand<SearchLastCommand>},
    {"TOP", kCommandClass, AsCommand<TopCommand>},
    {"UP", kCommandClass, AsCommand<UpCommand>},
    // after every older row, so that each abbreviation keeps its command
    {"UNDO", kCommandClass, AsCommand<UndoCommand>},
    {"REDO", kCommandClass, AsCommand<RedoCommand>},
    {"HELP", kCommandClass, HelpCommand},
    {"?", kCommandClass, HelpCommand},
}};

}  // namespace

// The span views a constant array of static storage, so it and pointers to its rows stay valid for
// the whole run.
std::span<const CommandRow> CommandTable() { return kCommandTable; }

void RunCommandLine(Editor& ed, uint8_t* text, uint16_t length) {
  ParamList& words = ed.commands.words;
  // When the split yields false, the line ends here without a message from this function, and no
  // handler runs.
  if (!SplitWords(text, length, kBlankDelimiter, words)) return;
  // the verb is matched in upper case, changed in place
  UpperCaseRange(words.words[0].start, words.words[0].length);
  // `words[1]` counts from one and is the same word as `words.words[0]` above, so the lookup sees
  // the upper-case form. By the order of the rows "u" runs UP, while "un" passes it and reaches
  // UNDO; "r" runs RIGHT and "re" REDO.
  const CommandRow* row = LookupVerb(CommandTable(), words[1].view(), kCommandClass);
  // A row without a handler is answered like an unknown verb, which also keeps the call below from
  // going through a null pointer.
  if (!row || !row->handler) {
    ErrorMessage(ed, "Command is NOT recognized.\n");
    return;
  }
  // Only the verb was put in upper case; arguments keep the case they were typed in. For "undo 3"
  // the handler finds a count of 2 and reads "3" from `words[2]`.
  row->handler(ed);
}

}  // namespace scrivon
