/*
 * Finds a display record by scanning the constant table and returns a pointer into it, so callers
 * own nothing to free.
 */
#include "screen/video_record.h"

namespace scrivon {

const VideoRecord* FindVideoRecord(DisplayKind kind) {
  for (const auto& record : kVideoRecords)
    if (record.kind == kind) return &record;
  return nullptr;
}

const VideoRecord* VideoRecordForMode(uint8_t bios_mode) {
  for (const auto& record : kVideoRecords)
    if (record.bios_mode == bios_mode) return &record;
  return nullptr;
}

}  // namespace scrivon
