#include "core/dispatch_tables.h"

#include <initializer_list>
#include <span>
#include <utility>

#include "commands/merge.h"
#include "commands/paste.h"
#include "commands/undo_commands.h"
#include "core/input_mode.h"
#include "screen/command_line.h"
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
    {KeyCode::KeyScrollLeft, KeyScrollLeft},
    {KeyCode::KeyScrollRight, KeyScrollRight},
    {KeyCode::KeyScrollUp, KeyScrollUp},
    {KeyCode::KeyScrollDown, KeyScrollDown},
    {KeyCode::KeyTop, AsKeyOperation<ShowTop>},
    {KeyCode::KeyBottom, AsKeyOperation<ShowBottom>},
    {KeyCode::KeyMark, KeySetMark},
    {KeyCode::KeyToMark, AsKeyOperation<GoToMark>},
};

// the mode's own entries, after the shared ones when it has them
constexpr DispatchTable MakeTable(std::initializer_list<Entry> own,
                                  std::span<const Entry> shared = {}) {
  DispatchTable table{};
  for (const Entry& e : shared) table[static_cast<uint8_t>(e.code)] = e.operation;
  for (const Entry& e : own) table[static_cast<uint8_t>(e.code)] = e.operation;
  return table;
}

// an empty entry: the key is refused
constexpr KeyOperation kNone = nullptr;

constexpr DispatchTable kText = MakeTable(
    {
        {KeyCode::KeyEnter, AsKeyOperation<NextLine>},
        {KeyCode::KeyLeft, AsKeyOperation<LeftEdge>},
        {KeyCode::KeyRight, AsKeyOperation<RightEdge>},
        {KeyCode::KeyUp, AsKeyOperation<RowUp>},
        {KeyCode::KeyDown, AsKeyOperation<RowDown>},
        {KeyCode::KeyCtrlEnd, AsKeyOperation<DiscardLineChanges>},
        {KeyCode::KeyFileMacro, KeyMergeFileMacro},
        {KeyCode::KeyUndo, KeyUndo},
        {KeyCode::KeyPaste, KeyPasteText},
    },
    kWindowKeys);

constexpr DispatchTable kInput = MakeTable({
    {KeyCode::KeyEnter, KeyEndInputLine},
    {KeyCode::KeyLeft, KeyInputScrollLeft},
    {KeyCode::KeyRight, KeyInputScrollRight},
    {KeyCode::KeyUp, KeyInputRowUp},
    {KeyCode::KeyDown, KeyInputRowDown},
    {KeyCode::KeyScrollLeft, KeyInputScrollLeft},
    {KeyCode::KeyScrollRight, KeyInputScrollRight},
    {KeyCode::KeyUndo, KeyInputUndo},
    {KeyCode::KeyPaste, KeyPasteInput},
});

constexpr DispatchTable kLine = MakeTable(
    {
        {KeyCode::KeyEnter, AsKeyOperation<NextLine>},
        {KeyCode::KeyLeft, kNone},
        {KeyCode::KeyRight, KeyBackToText},
        {KeyCode::KeyUp, AsKeyOperation<RowUp>},
        {KeyCode::KeyDown, AsKeyOperation<RowDown>},
        {KeyCode::KeyUndo, KeyUndo},
    },
    kWindowKeys);

constexpr DispatchTable kCommand = MakeTable(
    {
        {KeyCode::KeyUp, OlderCommand},
        {KeyCode::KeyDown, NewerCommand},
        {KeyCode::KeyUndo, KeyUndo},
    },
    kWindowKeys);

constexpr DispatchTable kView = MakeTable({}, kWindowKeys);

}  // namespace

const DispatchTable& TextDispatch() { return kText; }
const DispatchTable& InputDispatch() { return kInput; }
const DispatchTable& LineDispatch() { return kLine; }
const DispatchTable& CommandDispatch() { return kCommand; }
const DispatchTable& ViewDispatch() { return kView; }

}  // namespace scrivon
