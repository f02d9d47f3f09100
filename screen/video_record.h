// The three display kinds the screen driver knows and the fixed record that
// describes each: BIOS mode, geometry, cursor shapes, attribute table and the
// adapter's ports and memory.
#pragma once

#include <array>
#include <cstdint>

namespace scrivon {

enum class DisplayKind : uint8_t {
  None = 0,             // no display set up yet
  Monochrome = 1,       // monochrome adapter, BIOS mode 7
  BlackAndWhite80 = 2,  // colour adapter, black-and-white 80 x 25, mode 2
  Colour80 = 3,         // colour adapter, colour 80 x 25, mode 3
};

// a cursor shape as the first and last scan line of the cell it covers
struct ScanLines {
  uint8_t start;
  uint8_t end;
};

inline constexpr int kAttributeCount = 8;

struct VideoRecord {
  DisplayKind kind;
  uint8_t bios_mode;
  uint8_t last_column;  // 0-based
  uint8_t last_row;     // 0-based
  ScanLines insert_shape;
  ScanLines overtype_shape;
  ScanLines hidden_shape;  // start line beyond the character height
  // attribute bytes for the indices templates and records name
  std::array<uint8_t, kAttributeCount> attributes;
  uint8_t equipment_bits;  // video bits (4-5) of the equipment word
  uint8_t columns;
  // the adapter's hardware; the cells themselves go through the console
  uint16_t index_port;
  uint16_t data_port;
  uint16_t mode_port;
  uint16_t status_port;
  uint16_t segment;
  uint8_t mode_control;  // display on
};

inline constexpr uint16_t kEquipmentVideoBits = 0x0030;

// clang-format off
inline constexpr std::array<VideoRecord, 3> kVideoRecords = {{
    {DisplayKind::Monochrome, 7, 79, 24, {0, 12}, {11, 12}, {14, 14},
     {0x07, 0x0F, 0x70, 0x09, 0x70, 0x78, 0x8F, 0xF0}, 0x30, 80,
     0x3B4, 0x3B5, 0x3B8, 0x3BA, 0xB000, 0x29},
    {DisplayKind::BlackAndWhite80, 2, 79, 24, {0, 7}, {7, 7}, {8, 8},
     {0x07, 0x0F, 0x70, 0x09, 0x70, 0x78, 0x8F, 0xF0}, 0x20, 80,
     0x3D4, 0x3D5, 0x3D8, 0x3DA, 0xB800, 0x2D},
    {DisplayKind::Colour80, 3, 79, 24, {0, 7}, {7, 7}, {8, 8},
     {0x17, 0x1E, 0x74, 0x0E, 0x47, 0x4F, 0x9E, 0xF4}, 0x20, 80,
     0x3D4, 0x3D5, 0x3D8, 0x3DA, 0xB800, 0x29},
}};
// clang-format on

// the record of a display kind; nullptr for None or a value that is no kind
const VideoRecord* FindVideoRecord(DisplayKind kind);
// the record of the display kind that uses a BIOS video mode; nullptr for
// every mode the driver does not support
const VideoRecord* VideoRecordForMode(uint8_t bios_mode);

}  // namespace scrivon
