// The function table: every function a key can carry, with its label as
// shown on the key-label line and its handler. A row without a handler is
// refused when its key is run.
#include "core/function_table.h"

#include <algorithm>
#include <array>

#include "commands/file_commands.h"
#include "commands/formatting.h"
#include "commands/line_commands.h"
#include "commands/search_change.h"
#include "core/editor.h"
#include "files/print.h"
#include "options/option_screen.h"
#include "screen/function_keys.h"
#include "text/key_functions.h"

namespace scrivon {
namespace {

using enum FunctionId;

// The position of a row is its FunctionId, so a new function needs its row at the matching place.
// Labels need not be unique: Files and OptionFiles both show "FILES " but run different handlers,
// while the four Keys rows share one.
constexpr std::array<FunctionRow, kFunctionCount> kFunctionTable = {{
    {Keys0, " KEYS ", AsKeyHandler<NextKeySet>},
    {Keys1, " KEYS ", AsKeyHandler<NextKeySet>},
    {Keys2, " KEYS ", AsKeyHandler<NextKeySet>},
    {Keys3, " KEYS ", AsKeyHandler<NextKeySet>},
    {Swap, " SWAP ", AsKeyHandler<SwapKey>},
    {Line, " LINE ", AsKeyHandler<LineKey>},
    {View, " VIEW ", AsKeyHandler<ViewKey>},
    {Insert, "INSERT", AsKeyHandler<InsertKey>},
    {Delete, "DELETE", AsKeyHandler<DeleteKey>},
    {Split, "SPLIT ", AsKeyHandler<SplitKey>},
    {Undele, "UNDELE", AsKeyHandler<UndeleKey>},
    {Screen, "SCREEN", AsKeyHandler<ScreenKey>},
    {SearchUp, "SRCH U", AsKeyHandler<SearchUpKey>},
    {SearchDown, "SRCH D", AsKeyHandler<SearchDownKey>},
    {SearchFirst, "SRCH F", AsKeyHandler<SearchFirstKey>},
    {SearchLast, "SRCH L", AsKeyHandler<SearchLastKey>},
    {ChangeUp, "CHNG U", AsKeyHandler<ChangeUpKey>},
    {ChangeDown, "CHNG D", AsKeyHandler<ChangeDownKey>},
    {ChangeFirst, "CHNG F", AsKeyHandler<ChangeFirstKey>},
    {ChangeLast, "CHNG L", AsKeyHandler<ChangeLastKey>},
    {End, " END  ", AsKeyHandler<EndKey>},
    {Quit, " QUIT ", AsKeyHandler<QuitKey>},
    {CancelLines, "CANCEL", AsKeyHandler<CancelLinesKey>},
    {Reform, "REFORM", AsKeyHandler<ReformatParagraph>},
    {Menus, "MENUS ", AsKeyHandler<MenusKey>},
    {Files, "FILES ", AsKeyHandler<FilesKey>},
    {Prints, "PRINTS", AsKeyHandler<PrintScreenKey>},
    {Space, "SPACE ", AsKeyHandler<SpaceKey>},
    {Eject, "EJECT ", AsKeyHandler<EjectKey>},
    {Stop, " STOP ", AsKeyHandler<StopKey>},
    {Start, "START ", AsKeyHandler<StartKey>},
    {CancelPrint, "CANCEL", AsKeyHandler<CancelPrintKey>},
    {Reset, "RESET ", AsKeyHandler<ResetKey>},
    {Prime, "PRIME ", AsKeyHandler<PrimeKey>},
    {Option, "OPTION", AsKeyHandler<OptionKey>},
    {Tabs, " TABS ", AsKeyHandler<TabsKey>},
    {Macros, "MACROS", AsKeyHandler<MacrosKey>},
    {OptionFiles, "FILES ", AsKeyHandler<OptionFilesKey>},
    {ResetP, "RESETP", AsKeyHandler<ResetPKey>},
    {Edit, " EDIT ", AsKeyHandler<EditKey>},
    {Return, "RETURN", AsKeyHandler<ReturnKey>},
    {OptionScreen, "SCREEN", AsKeyHandler<OptionScreenKey>},
}};

// Run by the compiler. A row left out shifts the ids after it, or leaves a zeroed row at the end
// whose id 0 does not match its index. A label typed too short, such as "STOP ", has a 0 as its
// sixth character and is refused as well.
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

// the screen's part of each row
constexpr std::array<KeyFunctionInfo, kFunctionCount> kKeyFunctions = [] {
  // Copies only the id and the label, so the screen layer can draw keys without knowing the
  // handlers or the Editor type they take.
  std::array<KeyFunctionInfo, kFunctionCount> rows{};
  for (int i = 0; i < kFunctionCount; ++i) {
    const FunctionRow& row = kFunctionTable[i];
    rows[i].id = row.id;
    // Seven bytes are copied: the six characters shown and the closing 0.
    std::copy_n(row.label, sizeof row.label, rows[i].label);
  }
  return rows;
}();

}  // namespace

// The index is not checked, so the caller must pass a function that has a row; Count, which the
// key slots use for "no function", is not one.
const FunctionRow& FunctionInfo(FunctionId function) {
  return kFunctionTable[static_cast<int>(function)];
}

// Keeps two outcomes apart: an empty result means that nothing was run, while a handler that ran
// and returned 0 gives an optional holding 0. Lower layers get here through
// EditorCalls::RunFunction.
std::optional<int> RunFunction(Editor& ed, FunctionId function) {
  const auto handler = FunctionInfo(function).handler;
  if (handler == nullptr) return std::nullopt;
  return handler(ed);
}

// Hands over a pointer to a constant table that lasts for the whole run, so nothing has to be
// freed. The Editor constructor calls this, which puts the labels in place before the editor is
// used.
void InstallFunctionTable(ScreenContext& ed) { ed.ui.functions = kKeyFunctions.data(); }

}  // namespace scrivon
