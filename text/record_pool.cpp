/*
 * Hands out line and prefix records from two fixed arrays and takes them back, without touching
 * the heap. Free records form a list linked by index through their next field, and in_use mirrors
 * which ones are out. Allocation and freeing both work at the head of that list, so the record
 * freed last is the next one reused. ResetRecordPools has to build the lists before the first
 * allocation.
 */
#include "text/record_pool.h"

#include <cassert>
#include <functional>

#include "text/text_state.h"

namespace scrivon {

namespace {

RecordPool& PoolOf(TextState& text, RecordPoolKind pool) {
  return pool == RecordPoolKind::Line ? text.line_pool : text.prefix_pool;
}

void ResetPool(RecordPool& pool, uint8_t capacity) {
  pool.capacity = capacity;
  // the list runs 0, 1, 2, ... so the first records are handed out first
  for (int i = 0; i < kPoolRecords; ++i) {
    pool.records[i] = LineRecord{};
    pool.records[i].capacity = capacity;
    pool.records[i].next = i + 1 < kPoolRecords ? static_cast<uint16_t>(i + 1) : kNoRecord;
    pool.in_use[i] = false;
  }
  pool.free_head = 0;
}

// the index of record in pool, or -1
int IndexIn(const RecordPool& pool, const LineRecord* record) {
  // std::less orders pointers into different arrays consistently, which the built-in < does not
  // promise; a record of the other pool is tested here too.
  const std::less<const LineRecord*> before;
  const LineRecord* first = pool.records.data();
  if (before(record, first) || !before(record, first + kPoolRecords)) return -1;
  return static_cast<int>(record - first);
}

}  // namespace

void ResetRecordPools(TextState& text) {
  ResetPool(text.line_pool, kLineColumns);
  ResetPool(text.prefix_pool, kPrefixColumns);
}

LineRecord* AllocRecord(TextState& text, RecordPoolKind kind) {
  RecordPool& pool = PoolOf(text, kind);
  if (pool.free_head == kNoRecord) return nullptr;
  const uint16_t index = pool.free_head;
  LineRecord& record = pool.records[index];
  // The link is read before the record is cleared below: clearing sets next to 0, which is itself
  // a valid index.
  pool.free_head = record.next;
  pool.in_use[index] = true;
  record = LineRecord{};
  record.capacity = pool.capacity;
  record.next = kNoRecord;
  return &record;
}

void FreeRecord(TextState& text, LineRecord* record) {
  if (record == nullptr || record->IsStatic()) return;
  for (RecordPool* pool : {&text.line_pool, &text.prefix_pool}) {
    const int index = IndexIn(*pool, record);
    if (index < 0) continue;
    // a second free would put the record on the list twice and hand it to
    // two owners
    assert(pool->in_use[index]);
    if (!pool->in_use[index]) return;
    pool->in_use[index] = false;
    record->next = pool->free_head;
    pool->free_head = static_cast<uint16_t>(index);
    return;
  }
}

int FreeRecordCount(const TextState& text, RecordPoolKind kind) {
  const RecordPool& pool = kind == RecordPoolKind::Line ? text.line_pool : text.prefix_pool;
  int count = 0;
  // Counted from in_use, so the free list need not be walked.
  for (bool used : pool.in_use) count += used ? 0 : 1;
  return count;
}

}  // namespace scrivon
