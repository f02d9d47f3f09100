// The function table: every function a key can carry, with its label as
// shown on the key-label line and its handler. A row without a handler is
// refused when its key is run.
#include <array>

#include "commands/file_commands.h"
#include "commands/formatting.h"
#include "commands/line_commands.h"
#include "commands/search_change.h"
#include "files/print.h"
#include "options/option_screen.h"
#include "screen/function_keys.h"
#include "text/key_functions.h"

namespace scrivon {
namespace {

using enum FunctionId;

// Ties each function a key can carry to its label and handler in one constant table, subscripted
// directly by the FunctionId value. The compile-time check below keeps rows and enumerators in
// step, so FunctionInfo needs no search. A new function therefore takes an enumerator before Count
// and a row at the same position here. The four KEYS rows share one handler and differ only in
// their id.
constexpr std::array<KeyFunctionInfo, kFunctionCount> kFunctionTable = {{
    {Keys0, " KEYS ", NextKeySet},
    {Keys1, " KEYS ", NextKeySet},
    {Keys2, " KEYS ", NextKeySet},
    {Keys3, " KEYS ", NextKeySet},
    {Swap, " SWAP ", SwapKey},
    {Line, " LINE ", LineKey},
    {View, " VIEW ", ViewKey},
    {Insert, "INSERT", InsertKey},
    {Delete, "DELETE", DeleteKey},
    {Split, "SPLIT ", SplitKey},
    {Undele, "UNDELE", UndeleKey},
    {Screen, "SCREEN", ScreenKey},
    {SearchUp, "SRCH U", SearchUpKey},
    {SearchDown, "SRCH D", SearchDownKey},
    {SearchFirst, "SRCH F", SearchFirstKey},
    {SearchLast, "SRCH L", SearchLastKey},
    {ChangeUp, "CHNG U", ChangeUpKey},
    {ChangeDown, "CHNG D", ChangeDownKey},
    {ChangeFirst, "CHNG F", ChangeFirstKey},
    {ChangeLast, "CHNG L", ChangeLastKey},
    {End, " END  ", EndKey},
    {Quit, " QUIT ", QuitKey},
    {CancelLines, "CANCEL", CancelLinesKey},
    {Reform, "REFORM", ReformatParagraph},
    {Menus, "MENUS ", MenusKey},
    {Files, "FILES ", FilesKey},
    {Prints, "PRINTS", PrintScreenKey},
    {Space, "SPACE ", SpaceKey},
    {Eject, "EJECT ", EjectKey},
    {Stop, " STOP ", StopKey},
    {Start, "START ", StartKey},
    {CancelPrint, "CANCEL", CancelPrintKey},
    {Reset, "RESET ", ResetKey},
    {Prime, "PRIME ", PrimeKey},
    {Option, "OPTION", OptionKey},
    {Tabs, " TABS ", TabsKey},
    {Macros, "MACROS", MacrosKey},
    {OptionFiles, "FILES ", OptionFilesKey},
    {ResetP, "RESETP", ResetPKey},
    {Edit, " EDIT ", EditKey},
    {Return, "RETURN", ReturnKey},
    {OptionScreen, "SCREEN", OptionScreenKey},
}};

// Swap has the value 4, so its row must have index 4. A row left out at the end is zero-filled,
// reads as Keys0 and fails the id test. A label typed too short, such as "END", leaves a NUL at
// index 3 and fails the inner loop.
constexpr bool RowsInOrder() {
  for (int i = 0; i < kFunctionCount; ++i) {
    if (static_cast<int>(kFunctionTable[i].id) != i) return false;
    for (int c = 0; c < 6; ++c) {
      if (kFunctionTable[i].label[c] == '\0') return false;
    }
  }
  return true;
}
static_assert(RowsInOrder(), "one row per function, in FunctionId order, 6-character labels");

}  // namespace

// The function must be below Count: Count, which also marks an empty slot, would index one past
// the last row. The reference stays valid for the whole run, since the table is constant.
const KeyFunctionInfo& FunctionInfo(FunctionId function) {
  return kFunctionTable[static_cast<int>(function)];
}

}  // namespace scrivon
