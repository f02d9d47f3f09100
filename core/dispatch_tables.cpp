#include "core/dispatch_tables.h"

#include <initializer_list>
#include <utility>

#include "screen/command_line.h"

namespace scrivon {
namespace {

struct Entry {
  KeyCode code;
  KeyOperation operation;
};

constexpr DispatchTable MakeTable(std::initializer_list<Entry> entries) {
  DispatchTable table{};
  for (const Entry& e : entries) table[static_cast<uint8_t>(e.code)] = e.operation;
  return table;
}

// an entry whose operation is not present is empty (the key is refused)
constexpr KeyOperation kNone = nullptr;

constexpr DispatchTable kText = MakeTable({
    {KeyCode::KeyEnter, kNone},
    {KeyCode::KeyLeft, kNone},
    {KeyCode::KeyRight, kNone},
    {KeyCode::KeyUp, kNone},
    {KeyCode::KeyDown, kNone},
    {KeyCode::KeyScrollLeft, kNone},
    {KeyCode::KeyScrollRight, kNone},
    {KeyCode::KeyScrollUp, kNone},
    {KeyCode::KeyScrollDown, kNone},
    {KeyCode::KeyTop, kNone},
    {KeyCode::KeyBottom, kNone},
    {KeyCode::KeyMark, kNone},
    {KeyCode::KeyToMark, kNone},
    {KeyCode::KeyCtrlEnd, kNone},
    {KeyCode::KeyFileMacro, kNone},
});

constexpr DispatchTable kInput = MakeTable({
    {KeyCode::KeyLeft, kNone},
    {KeyCode::KeyRight, kNone},
    {KeyCode::KeyUp, kNone},
    {KeyCode::KeyDown, kNone},
    {KeyCode::KeyScrollLeft, kNone},
    {KeyCode::KeyScrollRight, kNone},
});

constexpr DispatchTable kLine = MakeTable({
    {KeyCode::KeyEnter, kNone},
    {KeyCode::KeyLeft, kNone},
    {KeyCode::KeyRight, kNone},
    {KeyCode::KeyUp, kNone},
    {KeyCode::KeyDown, kNone},
    {KeyCode::KeyScrollLeft, kNone},
    {KeyCode::KeyScrollRight, kNone},
    {KeyCode::KeyScrollUp, kNone},
    {KeyCode::KeyScrollDown, kNone},
    {KeyCode::KeyTop, kNone},
    {KeyCode::KeyBottom, kNone},
    {KeyCode::KeyMark, kNone},
    {KeyCode::KeyToMark, kNone},
});

constexpr DispatchTable kCommand = MakeTable({
    {KeyCode::KeyUp, OlderCommand},
    {KeyCode::KeyDown, NewerCommand},
    {KeyCode::KeyScrollLeft, kNone},
    {KeyCode::KeyScrollRight, kNone},
    {KeyCode::KeyScrollUp, kNone},
    {KeyCode::KeyScrollDown, kNone},
    {KeyCode::KeyTop, kNone},
    {KeyCode::KeyBottom, kNone},
    {KeyCode::KeyMark, kNone},
    {KeyCode::KeyToMark, kNone},
});

constexpr DispatchTable kView = MakeTable({
    {KeyCode::KeyScrollLeft, kNone},
    {KeyCode::KeyScrollRight, kNone},
    {KeyCode::KeyScrollUp, kNone},
    {KeyCode::KeyScrollDown, kNone},
    {KeyCode::KeyTop, kNone},
    {KeyCode::KeyBottom, kNone},
    {KeyCode::KeyMark, kNone},
    {KeyCode::KeyToMark, kNone},
});

}  // namespace

const DispatchTable& TextDispatch() { return kText; }
const DispatchTable& InputDispatch() { return kInput; }
const DispatchTable& LineDispatch() { return kLine; }
const DispatchTable& CommandDispatch() { return kCommand; }
const DispatchTable& ViewDispatch() { return kView; }

}  // namespace scrivon
