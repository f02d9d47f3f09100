// The function table: every function a key can carry, with its label as
// shown on the key-label line and its handler. A row without a handler is
// refused when its key is run.
#include <array>

#include "commands/file_commands.h"
#include "screen/function_keys.h"
#include "text/key_functions.h"

namespace scrivon {
namespace {

using enum FunctionId;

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
    {SearchUp, "SRCH U", nullptr},
    {SearchDown, "SRCH D", nullptr},
    {SearchFirst, "SRCH F", nullptr},
    {SearchLast, "SRCH L", nullptr},
    {ChangeUp, "CHNG U", nullptr},
    {ChangeDown, "CHNG D", nullptr},
    {ChangeFirst, "CHNG F", nullptr},
    {ChangeLast, "CHNG L", nullptr},
    {End, " END  ", EndKey},
    {Quit, " QUIT ", QuitKey},
    {CancelLines, "CANCEL", nullptr},
    {Reform, "REFORM", nullptr},
    {Menus, "MENUS ", MenusKey},
    {Files, "FILES ", FilesKey},
    {Prints, "PRINTS", nullptr},
    {Space, "SPACE ", nullptr},
    {Eject, "EJECT ", nullptr},
    {Stop, " STOP ", nullptr},
    {Start, "START ", nullptr},
    {CancelPrint, "CANCEL", nullptr},
    {Reset, "RESET ", nullptr},
    {Prime, "PRIME ", nullptr},
    {Option, "OPTION", nullptr},
    {Tabs, " TABS ", nullptr},
    {Macros, "MACROS", nullptr},
    {OptionFiles, "FILES ", nullptr},
    {ResetP, "RESETP", nullptr},
    {Edit, " EDIT ", nullptr},
    {Return, "RETURN", nullptr},
    {OptionScreen, "SCREEN", nullptr},
}};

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

const KeyFunctionInfo& FunctionInfo(FunctionId function) {
  return kFunctionTable[static_cast<int>(function)];
}

}  // namespace scrivon
