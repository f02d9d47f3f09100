/*
 * Builds one table per editing mode, in which a key code is the index and the entry is the
 * operation to run. Text, line, command and view modes start from a shared set of window keys and
 * add their own entries; INPUT mode lists all of its keys itself. The tables are made at compile
 * time and handed out by reference, so nothing has to be set up before they are used.
 */
#include "core/dispatch_tables.h"

#include <initializer_list>
#include <span>
#include <utility>

#include "commands/merge.h"
#include "commands/paste.h"
#include "commands/undo_commands.h"
#include "core/editor.h"
#include "core/input_mode.h"
#include "text/command_line.h"
#include "text/cursor_motion.h"
#include "text/edit_field.h"

namespace scrivon {
namespace {

struct Entry {
  KeyCode code;
  KeyOperation operation;
};

// the scroll and mark keys that move the window in every mode but INPUT
constexpr Entry kWindowKeys[] = {
    {KeyCode::KeyScrollLeft, AsKeyOperation<KeyScrollLeft>},
    {KeyCode::KeyScrollRight, AsKeyOperation<KeyScrollRight>},
    {KeyCode::KeyScrollUp, AsKeyOperation<KeyScrollUp>},
    {KeyCode::KeyScrollDown, AsKeyOperation<KeyScrollDown>},
    {KeyCode::KeyTop, AsKeyOperation<ShowTop>},
    {KeyCode::KeyBottom, AsKeyOperation<ShowBottom>},
    {KeyCode::KeyMark, AsKeyOperation<KeySetMark>},
    {KeyCode::KeyToMark, AsKeyOperation<GoToMark>},
};

// the mode's own entries, after the shared ones when it has them
constexpr DispatchTable MakeTable(std::initializer_list<Entry> own,
                                  std::span<const Entry> shared = {}) {
  // Each entry starts out null, so a key that no list names is refused.
  DispatchTable table{};
  for (const Entry& e : shared) table[static_cast<uint8_t>(e.code)] = e.operation;
  // Own entries are written last, so a mode can replace a shared key, or switch it off with kNone.
  for (const Entry& e : own) table[static_cast<uint8_t>(e.code)] = e.operation;
  return table;
}

// an empty entry: the key is refused
constexpr KeyOperation kNone = nullptr;

// Up and Down move by row here, while the separate scroll keys come from the shared list.
constexpr DispatchTable kText = MakeTable(
    {
        {KeyCode::KeyEnter, AsKeyOperation<NextLine>},
        {KeyCode::KeyLeft, AsKeyOperation<LeftEdge>},
        {KeyCode::KeyRight, AsKeyOperation<RightEdge>},
        {KeyCode::KeyUp, AsKeyOperation<RowUp>},
        {KeyCode::KeyDown, AsKeyOperation<RowDown>},
        {KeyCode::KeyCtrlEnd, AsKeyOperation<DiscardLineChanges>},
        {KeyCode::KeyFileMacro, AsKeyOperation<KeyMergeFileMacro>},
        {KeyCode::KeyUndo, AsKeyOperation<KeyUndo>},
        {KeyCode::KeyPaste, AsKeyOperation<KeyPasteText>},
    },
    kWindowKeys);

// INPUT mode scrolls and edits its new line again
constexpr KeyOperation kInputScrollLeft = AsKeyOperation<KeyScrollLeft, KeyResult::EditLineAgain>;
constexpr KeyOperation kInputScrollRight = AsKeyOperation<KeyScrollRight, KeyResult::EditLineAgain>;

// Without the shared list, the keys for top, bottom, mark and vertical scrolling are refused here.
// Left and Right scroll exactly as the two horizontal scroll keys do.
constexpr DispatchTable kInput = MakeTable({
    {KeyCode::KeyEnter, AsKeyOperation<KeyEndInputLine>},
    {KeyCode::KeyLeft, kInputScrollLeft},
    {KeyCode::KeyRight, kInputScrollRight},
    {KeyCode::KeyUp, AsKeyOperation<KeyInputRowUp>},
    {KeyCode::KeyDown, AsKeyOperation<KeyInputRowDown>},
    {KeyCode::KeyScrollLeft, kInputScrollLeft},
    {KeyCode::KeyScrollRight, kInputScrollRight},
    {KeyCode::KeyUndo, AsKeyOperation<KeyInputUndo>},
    {KeyCode::KeyPaste, AsKeyOperation<KeyPasteInput>},
});

// Right leads back to the text, and Left is refused.
constexpr DispatchTable kLine = MakeTable(
    {
        {KeyCode::KeyEnter, AsKeyOperation<NextLine>},
        {KeyCode::KeyLeft, kNone},
        {KeyCode::KeyRight, AsKeyOperation<KeyBackToText>},
        {KeyCode::KeyUp, AsKeyOperation<RowUp>},
        {KeyCode::KeyDown, AsKeyOperation<RowDown>},
        {KeyCode::KeyUndo, AsKeyOperation<KeyUndo>},
    },
    kWindowKeys);

// Up and Down step through earlier commands instead of rows; Enter, Left and Right have no entry.
constexpr DispatchTable kCommand = MakeTable(
    {
        {KeyCode::KeyUp, AsKeyOperation<OlderCommand>},
        {KeyCode::KeyDown, AsKeyOperation<NewerCommand>},
        {KeyCode::KeyUndo, AsKeyOperation<KeyUndo>},
    },
    kWindowKeys);

// Only the window keys work here, so no undo or paste can be reached through this table.
constexpr DispatchTable kView = MakeTable({}, kWindowKeys);

}  // namespace

const DispatchTable& TextDispatch() { return kText; }
const DispatchTable& InputDispatch() { return kInput; }
const DispatchTable& LineDispatch() { return kLine; }
const DispatchTable& CommandDispatch() { return kCommand; }
const DispatchTable& ViewDispatch() { return kView; }

}  // namespace scrivon
