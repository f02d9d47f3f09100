#include "text/undo.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr uint32_t kStoreMask = kUndoStoreBytes - 1;

UndoStep& StepAt(UndoHistory& h, int i) { return h.steps[(h.first + i) % kUndoSteps]; }
const UndoStep& StepAt(const UndoHistory& h, int i) { return h.steps[(h.first + i) % kUndoSteps]; }

uint32_t StepBytes(const UndoStep& s) { return uint32_t{s.old_length} + s.new_length; }

// n bytes into the store from offset on, wrapping round its end
void PutBytes(UndoHistory& h, uint32_t offset, const uint8_t* from, uint32_t n) {
  const uint32_t at = offset & kStoreMask;
  const uint32_t first = std::min(n, kUndoStoreBytes - at);
  std::memcpy(h.store.data() + at, from, first);
  std::memcpy(h.store.data(), from + first, n - first);
}

void GetBytes(const UndoHistory& h, uint32_t offset, uint8_t* to, uint32_t n) {
  const uint32_t at = offset & kStoreMask;
  const uint32_t first = std::min(n, kUndoStoreBytes - at);
  std::memcpy(to, h.store.data() + at, first);
  std::memcpy(to + first, h.store.data(), n - first);
}

// how many leading bytes of a and b agree, a word at a time
size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + std::countr_zero(x ^ y) / 8;
      } else {
        break;
      }
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// how many trailing bytes before a_end and b_end agree (at most n)
size_t CommonSuffix(const uint8_t* a_end, const uint8_t* b_end, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a_end - i - 8, 8);
    std::memcpy(&y, b_end - i - 8, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + std::countl_zero(x ^ y) / 8;
      } else {
        break;
      }
    }
  }
  while (i < n && a_end[-1 - static_cast<ptrdiff_t>(i)] == b_end[-1 - static_cast<ptrdiff_t>(i)]) {
    ++i;
  }
  return i;
}

// a change that adds or removes line ends starts at the start of its line,
// so that it shows there: the bytes from the line start on are common to
// both texts and go into both halves of the step
size_t StepStart(const uint8_t* text, size_t prefix, const uint8_t* old_middle, size_t old_length,
                 const uint8_t* new_middle, size_t new_length) {
  if (std::memchr(old_middle, kLineFeed, old_length) == nullptr &&
      std::memchr(new_middle, kLineFeed, new_length) == nullptr) {
    return prefix;
  }
  while (prefix > 0 && text[prefix - 1] != kLineFeed) --prefix;
  return prefix;
}

// the steps that could have been redone go: a new change follows the text
// as it is now
void DropRedo(UndoHistory& h) {
  h.count = h.done;
  if (h.count == 0) {
    h.tail = h.head;
  } else {
    const UndoStep& last = StepAt(h, h.count - 1);
    h.tail = last.offset + StepBytes(last);
  }
}

void DropOldest(UndoHistory& h) {
  h.first = (h.first + 1) % kUndoSteps;
  --h.count;
  if (h.done > 0) --h.done;
  h.head = h.count == 0 ? h.tail : StepAt(h, 0).offset;
}

void AddStep(UndoHistory& h, TextPos position, const uint8_t* old_bytes, uint32_t old_length,
             const uint8_t* new_bytes, uint32_t new_length, bool before, bool after) {
  DropRedo(h);
  const uint32_t need = old_length + new_length;
  while (h.count > 0 && (h.count == kUndoSteps || kUndoStoreBytes - (h.tail - h.head) < need)) {
    DropOldest(h);
  }
  UndoStep& step = StepAt(h, h.count);
  step = UndoStep{
      h.tail, position, static_cast<uint16_t>(old_length), static_cast<uint16_t>(new_length),
      before, after};
  PutBytes(h, h.tail, old_bytes, old_length);
  PutBytes(h, h.tail + old_length, new_bytes, new_length);
  h.tail += need;
  ++h.count;
  ++h.done;
}

size_t GapLength(const UndoHistory& h) { return kMaxBufferSize - h.shadow_end; }

// the copy's bytes from text position `at` on, for `at` at or after the gap
const uint8_t* BackAt(const UndoHistory& h, size_t at) {
  return h.shadow.data() + at + GapLength(h);
}

void MoveGap(UndoHistory& h, size_t to) {
  uint8_t* s = h.shadow.data();
  const size_t length = GapLength(h);
  if (to < h.gap) {
    std::memmove(s + to + length, s + to, h.gap - to);
  } else if (to > h.gap) {
    std::memmove(s + h.gap, s + h.gap + length, to - h.gap);
  }
  h.gap = static_cast<uint16_t>(to);
}

// how many leading bytes of the copy agree with b (at most n)
size_t ShadowPrefix(const UndoHistory& h, const uint8_t* b, size_t n) {
  const size_t front = std::min<size_t>(n, h.gap);
  const size_t p = CommonPrefix(h.shadow.data(), b, front);
  if (p < front || front == n) return p;
  return front + CommonPrefix(BackAt(h, h.gap), b + front, n - front);
}

// how many trailing bytes of the copy agree with those before b_end
size_t ShadowSuffix(const UndoHistory& h, const uint8_t* b_end, size_t n) {
  const size_t back = std::min<size_t>(n, h.shadow_end - h.gap);
  const size_t q = CommonSuffix(h.shadow.data() + kMaxBufferSize, b_end, back);
  if (q < back || back == n) return q;
  return back + CommonSuffix(h.shadow.data() + h.gap, b_end - back, n - back);
}

// the copy's old_length bytes at pos become the n bytes at from
void ReplaceInShadow(UndoHistory& h, size_t pos, size_t old_length, const uint8_t* from, size_t n) {
  MoveGap(h, pos);
  h.shadow_end = static_cast<uint16_t>(h.shadow_end - old_length);
  std::memcpy(h.shadow.data() + pos, from, n);
  h.gap = static_cast<uint16_t>(pos + n);
  h.shadow_end = static_cast<uint16_t>(h.shadow_end + n);
}

void Synced(UndoHistory& h, const TextBuffer& buf) {
  h.shadow_modified = buf.TextModified();
  h.seen_changes = buf.changes();
}

[[maybe_unused]] bool CopyMatches(const UndoHistory& h, const TextBuffer& buf) {
  return h.shadow_end == buf.text_end && std::memcmp(h.shadow.data(), buf.Data(), h.gap) == 0 &&
         std::memcmp(BackAt(h, h.gap), buf.Data() + h.gap, buf.text_end - h.gap) == 0;
}

// the bytes at pos, `length` of them, replaced by n bytes from the store
void ReplaceInText(TextContext& ed, TextPos pos, uint16_t length, uint32_t offset, uint16_t n) {
  UndoHistory& h = ed.undo;
  TextBuffer& buf = ed.text.buffer;
  const auto after = static_cast<TextPos>(pos + length);
  if (n > length) {
    [[maybe_unused]] const bool opened =
        OpenGap(buf, after, static_cast<uint16_t>(n - length), ChangeKind::History);
    assert(opened && "the fit was checked");
  } else if (n < length) {
    CloseGap(buf, after, static_cast<uint16_t>(length - n), ChangeKind::History);
  }
  GetBytes(h, offset, buf.Overwrite(pos, n, ChangeKind::History).data(), n);
  TakeTextChange(ed, {pos, length, n});
  ReplaceInShadow(h, pos, length, buf.Data() + pos, n);
}

// the free space after the steps, one by one; false when one of them grows
// the text past the rules
template <typename Growth>
bool Fits(const TextBuffer& buf, int n, Growth growth_of) {
  int free = buf.free_space;
  for (int i = 0; i < n; ++i) {
    const int growth = growth_of(i);
    if (growth > 0 && (free <= MinimumFree || growth > free)) return false;
    free -= growth;
  }
  return true;
}

}  // namespace

void StartUndoHistory(UndoHistory& h, const TextBuffer& buf) {
  h.first = h.count = h.done = 0;
  h.head = h.tail = 0;
  std::memcpy(h.shadow.data(), buf.Data(), buf.text_end);
  h.shadow_end = buf.text_end;
  h.gap = buf.text_end;
  Synced(h, buf);
  h.active = true;
}

void StopUndoHistory(UndoHistory& h) {
  h.active = false;
  h.first = h.count = h.done = 0;
  h.head = h.tail = 0;
}

void ForgetUndoHistory(TextContext& ed) {
  if (ed.undo.active) StartUndoHistory(ed.undo, ed.text.buffer);
}

void CloseUndoStep(UndoHistory& h, const TextBuffer& buf, bool check_all) {
  if (!h.active) return;
  if (!check_all && buf.changes() == h.seen_changes) {
    // every change to the text moves its count
    assert(CopyMatches(h, buf));
    return;
  }
  const uint8_t* new_text = buf.Data();
  const size_t old_end = h.shadow_end;
  const size_t new_end = buf.text_end;
  const size_t shorter = std::min(old_end, new_end);
  size_t prefix = ShadowPrefix(h, new_text, shorter);
  // a run that changed no byte leaves the modified state a step takes back
  // to as it was
  if (prefix == old_end && prefix == new_end) {
    h.seen_changes = buf.changes();
    return;
  }
  const size_t suffix = ShadowSuffix(h, new_text + new_end, shorter - prefix);
  // the old bytes from the prefix on lie together behind the gap
  MoveGap(h, prefix);
  const size_t start = StepStart(new_text, prefix, BackAt(h, prefix), old_end - prefix - suffix,
                                 new_text + prefix, new_end - prefix - suffix);
  if (start != prefix) MoveGap(h, start);
  prefix = start;
  const auto old_length = static_cast<uint32_t>(old_end - prefix - suffix);
  const auto new_length = static_cast<uint32_t>(new_end - prefix - suffix);
  AddStep(h, static_cast<TextPos>(prefix), BackAt(h, prefix), old_length, new_text + prefix,
          new_length, h.shadow_modified, buf.TextModified());
  ReplaceInShadow(h, prefix, old_length, new_text + prefix, new_length);
  Synced(h, buf);
}

void CloseUndoStep(TextContext& ed, bool check_all) {
  CloseUndoStep(ed.undo, ed.text.buffer, check_all);
}

void RecordLineSteps(TextContext& ed, std::span<const LineChange> lines) {
  UndoHistory& h = ed.undo;
  const TextBuffer& buf = ed.text.buffer;
  if (!h.active || lines.empty()) return;
  bool before = h.shadow_modified;
  bool any = false;
  // the old lines lie together behind the gap
  MoveGap(h, lines.front().old_position);
  for (const LineChange& line : lines) {
    const uint8_t* old_bytes = BackAt(h, line.old_position);
    const uint8_t* new_bytes = buf.Data() + line.new_position;
    const size_t shorter = std::min(line.old_length, line.new_length);
    size_t prefix = CommonPrefix(old_bytes, new_bytes, shorter);
    if (prefix == line.old_length && prefix == line.new_length) continue;
    const size_t suffix =
        CommonSuffix(old_bytes + line.old_length, new_bytes + line.new_length, shorter - prefix);
    prefix = StepStart(new_bytes, prefix, old_bytes + prefix, line.old_length - prefix - suffix,
                       new_bytes + prefix, line.new_length - prefix - suffix);
    AddStep(h, static_cast<TextPos>(line.new_position + prefix), old_bytes + prefix,
            static_cast<uint32_t>(line.old_length - prefix - suffix), new_bytes + prefix,
            static_cast<uint32_t>(line.new_length - prefix - suffix), before, true);
    before = true;
    any = true;
  }
  // the lines lie back to back: the copy takes the whole rewritten stretch
  const LineChange& top = lines.front();
  const LineChange& bottom = lines.back();
  assert(top.old_position == top.new_position);
  const size_t old_end = bottom.old_position + bottom.old_length;
  const size_t new_end = bottom.new_position + bottom.new_length;
  ReplaceInShadow(h, top.old_position, old_end - top.old_position, buf.Data() + top.new_position,
                  new_end - top.new_position);
  h.seen_changes = buf.changes();
  if (any) h.shadow_modified = buf.TextModified();
  assert(CopyMatches(h, buf));
}

int UndoableSteps(const UndoHistory& h) { return h.done; }
int RedoableSteps(const UndoHistory& h) { return h.count - h.done; }
const UndoStep& NextUndo(const UndoHistory& h) { return StepAt(h, h.done - 1); }

bool UndoFits(const UndoHistory& h, const TextBuffer& buf, int n) {
  return Fits(buf, n, [&h](int i) {
    const UndoStep& s = StepAt(h, h.done - 1 - i);
    return s.old_length - s.new_length;
  });
}

bool RedoFits(const UndoHistory& h, const TextBuffer& buf, int n) {
  return Fits(buf, n, [&h](int i) {
    const UndoStep& s = StepAt(h, h.done + i);
    return s.new_length - s.old_length;
  });
}

const UndoStep& UndoStepBack(TextContext& ed) {
  UndoHistory& h = ed.undo;
  TextBuffer& buf = ed.text.buffer;
  assert(h.done > 0);
  const UndoStep& step = StepAt(h, h.done - 1);
  ReplaceInText(ed, step.position, step.new_length, step.offset, step.old_length);
  --h.done;
  buf.SetTextModified(step.modified_before);
  Synced(h, buf);
  return step;
}

const UndoStep& RedoStepAgain(TextContext& ed) {
  UndoHistory& h = ed.undo;
  TextBuffer& buf = ed.text.buffer;
  assert(h.done < h.count);
  const UndoStep& step = StepAt(h, h.done);
  ReplaceInText(ed, step.position, step.old_length, step.offset + step.old_length, step.new_length);
  ++h.done;
  buf.SetTextModified(step.modified_after);
  Synced(h, buf);
  return step;
}

}  // namespace scrivon
