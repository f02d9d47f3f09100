// The undo history of an edit session: a copy of the text as it stood at
// the last step boundary, and a store of steps, each the bytes one change
// replaced and the bytes it put in their place. A step is found by
// comparing the text with the copy, so no editing operation records
// anything itself; the line editor's start (the end of a key's work), the
// commit of the window (one step per changed line) and a formatting run
// close steps. All memory is taken with the state record.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "text/text_state.h"

namespace scrivon {

struct TextContext;

// room for the largest single step of a full buffer (every byte replaced:
// 65,535 old and 65,535 new) and more
inline constexpr uint32_t kUndoStoreBytes = 1u << 18;
inline constexpr int kUndoSteps = 4096;
static_assert((kUndoStoreBytes & (kUndoStoreBytes - 1)) == 0, "the store offsets wrap");
static_assert(kUndoStoreBytes >= 2u * kMaxBufferSize);

// one change: at `position`, old_length bytes became new_length bytes; the
// store holds the old bytes, then the new ones, from `offset`
struct UndoStep {
  uint32_t offset = 0;
  TextPos position{0};
  uint16_t old_length = 0;
  uint16_t new_length = 0;
  bool modified_before = false;
  bool modified_after = false;
};

// a text line rewritten by a commit: where it was and how long in the text
// before, where it is and how long now (0 for an erased line)
struct LineChange {
  TextPos old_position{0};
  uint16_t old_length = 0;
  TextPos new_position{0};
  uint16_t new_length = 0;
};

struct UndoHistory {
  // the text at the last step boundary, with a gap at the place of the last
  // change, so that the next change nearby moves few bytes: text bytes 0 to
  // gap - 1 are at the front, the rest at the back of the array
  std::array<uint8_t, kMaxBufferSize> shadow{};
  uint16_t shadow_end = 0;
  uint16_t gap = 0;
  bool shadow_modified = false;
  // TextBuffer::changes when the copy was last brought up to date
  uint32_t seen_changes = 0;
  // only an edit session keeps a history
  bool active = false;

  std::array<uint8_t, kUndoStoreBytes> store{};
  // the steps, oldest first from `first`, in a ring; the first `done` of
  // them are in the text, the rest can be redone
  std::array<UndoStep, kUndoSteps> steps{};
  int first = 0;
  int count = 0;
  int done = 0;
  // store offsets (counted on, wrapping) of the oldest step's bytes and of
  // the end of the newest
  uint32_t head = 0;
  uint32_t tail = 0;
};

// a history starting at the text as it is (the start of an edit session,
// and every time text has gone to or come from a file)
void StartUndoHistory(UndoHistory& history, const TextBuffer& buf);
void StopUndoHistory(UndoHistory& history);
// the same on the editor's own history, when it runs
void ForgetUndoHistory(TextContext& ed);

// the text's changes since the last boundary become one step. Without
// check_all the text is compared only when its change count moved.
void CloseUndoStep(UndoHistory& history, const TextBuffer& buf, bool check_all = false);
void CloseUndoStep(TextContext& ed, bool check_all = false);
// a commit rewrote these lines, top to bottom: one step each that changed
// bytes. The copy must hold the text as it was before the commit.
void RecordLineSteps(TextContext& ed, std::span<const LineChange> lines);

int UndoableSteps(const UndoHistory& history);
int RedoableSteps(const UndoHistory& history);
// the step UNDO would take back next
const UndoStep& NextUndo(const UndoHistory& history);

// whether n steps can be taken back (or done again) one after the other
// under the free-space rules: a step that grows the text needs the room and
// the buffer not below its minimum; a step that keeps or frees space is
// always taken
bool UndoFits(const UndoHistory& history, const TextBuffer& buf, int n);
bool RedoFits(const UndoHistory& history, const TextBuffer& buf, int n);
// takes back (or does again) the next step in the text and the copy, and
// sets TextModified as it was; returns the step. The caller checked the fit
// and refills the window.
const UndoStep& UndoStepBack(TextContext& ed);
const UndoStep& RedoStepAgain(TextContext& ed);

}  // namespace scrivon
