// The two record pools: line records (254 columns) and prefix records (8).
#pragma once

#include "text/line_record.h"

namespace scrivon {

struct TextState;

enum class RecordPoolKind : uint8_t { Line, Prefix };

// every record of both pools free again; records handed out before are void
void ResetRecordPools(TextState& text);

// the record freed last, cleared, with the pool's capacity; nullptr when the
// pool is empty
LineRecord* AllocRecord(TextState& text, RecordPoolKind kind);

// back to the head of its pool's free list; static records, records outside
// the pools, nullptr and a record already free are ignored
void FreeRecord(TextState& text, LineRecord* record);

int FreeRecordCount(const TextState& text, RecordPoolKind kind);

}  // namespace scrivon
