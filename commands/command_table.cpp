#include "commands/command_table.h"

#include <array>

#include "commands/file_commands.h"
#include "commands/movement_commands.h"
#include "core/editor.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

// a row without a handler is a command whose work is not present: it is
// answered as unknown
constexpr std::array<CommandRow, 36> kCommandTable = {{
    {"BOTTOM", kCommandClass, BottomCommand},
    {"CD", kCommandClass, nullptr},
    {"CHANGED", kCommandClass, nullptr},
    {"CU", kCommandClass, nullptr},
    {"CHANGEU", kCommandClass, nullptr},
    {"CF", kCommandClass, nullptr},
    {"CHANGEF", kCommandClass, nullptr},
    {"CL", kCommandClass, nullptr},
    {"CHANGEL", kCommandClass, nullptr},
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
    {"MERGE", kCommandClass, nullptr},
    {"MLOAD", kCommandClass, nullptr},
    {"NEXT", kCommandClass, NextCommand},
    {"PRINT", kCommandClass, nullptr},
    {"PUT", kCommandClass, PutCommand},
    {"QUIT", kCommandClass, QuitCommand},
    {"RIGHT", kCommandClass, RightCommand},
    {"SD", kCommandClass, nullptr},
    {"SEARCHD", kCommandClass, nullptr},
    {"SU", kCommandClass, nullptr},
    {"SEARCHU", kCommandClass, nullptr},
    {"SF", kCommandClass, nullptr},
    {"SEARCHF", kCommandClass, nullptr},
    {"SL", kCommandClass, nullptr},
    {"SEARCHL", kCommandClass, nullptr},
    {"TOP", kCommandClass, TopCommand},
    {"UP", kCommandClass, UpCommand},
}};

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommandTable; }

void RunCommandLine(Editor& ed, uint8_t* text, uint16_t length) {
  ParamList& words = ed.state.commands.words;
  if (!SplitWords(text, length, kBlankDelimiter, words)) return;
  // the verb is matched in upper case, changed in place
  UpperCaseRange(words.words[0].start, words.words[0].length);
  const CommandRow* row = LookupVerb(CommandTable(), words[1].view(), kCommandClass);
  if (!row || !row->handler) {
    ErrorMessage(ed, "Command is NOT recognized.\n");
    return;
  }
  row->handler(ed);
}

}  // namespace scrivon
