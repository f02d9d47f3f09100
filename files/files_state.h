// What the files subsystem keeps for the run: the four file slots with their
// transfer blocks, the in-place and NEXT flags, the directory search pattern
// and the profile slot.
#pragma once

#include <array>
#include <cstdint>

#include "files/file_slot.h"
#include "files/hangup_save.h"
#include "files/print_state.h"
#include "files/text_encoding.h"

namespace scrivon {

inline constexpr size_t kSavedDirectorySize = 132;

// how the bytes of the files read meet the text (SCRIVON_CHARSET)
enum class CharsetSetting : uint8_t {
  Auto,  // UTF-8 where the file allows it and the locale is UTF-8
  Utf8,  // UTF-8 where the file allows it
  Cp437  // file bytes are text bytes
};

// the piece of a file the charset survey looks at in one go
inline constexpr size_t kSurveyBlockSize = 32768;

// how the text files the editor writes end their lines (SCRIVON_EOL)
enum class LineEnds : uint8_t {
  CrLf,  // CR LF after every line
  Lf     // LF alone
};

struct FilesState {
  // INPUT, OUTPUT, EXTRACT, AUXILIARY in SlotId order
  std::array<FileSlot, 4> slots{};
  // in-place rewriting has reached the input not yet read
  bool WriterCaughtUp = false;
  // set only while NEXT runs
  bool NextInProgress = false;
  // the form of the output, extract and SAV files: their line ends and
  // whether a 0x1A follows the last line. With line_ends_follow_input
  // (SCRIVON_EOL=auto) the first segment read of the input decides the line
  // ends, as long as nothing has been written yet, and the input's last
  // byte, looked at when it is first read, the end mark.
  LineEnds line_ends = LineEnds::Lf;
  bool end_mark = false;
  bool line_ends_follow_input = true;
  // the last line written to the write target was a continued piece,
  // written without an end: the output's line is open
  bool output_line_open = false;
  CharsetSetting charset_setting = CharsetSetting::Auto;
  bool utf8_locale = false;
  std::array<uint8_t, kSurveyBlockSize> survey_block{};
  // the characters the survey counts for a file's table
  CharacterTally survey_tally;
  // the DIR pattern (a drive and an 11-character name with "?"), shared
  // with the directory list
  FileControlBlock search_pattern;
  bool search_pattern_set = false;
  ProfileSlot profile_slot;
  // "X:\" and the directory a table or profile lookup left for the root of
  // its drive, to go back to; empty when nothing is to be restored
  std::array<char, kSavedDirectorySize> saved_directory{};
  PrintState print;
  // the OUTPUT file was created by this run and has not been saved or
  // removed since
  bool OutputCreated = false;
  // END is copying the rest of the file: a change of the input has been
  // asked about before it began
  bool SavingAll = false;
  // texts that END could not write, kept as .SAV files when the user gave
  // the error up: the end of the run tells of them (the first few)
  static constexpr size_t kKeptTextsTold = 4;
  std::array<HangUpSave, kKeptTextsTold> kept_texts{};
  uint8_t kept_text_count = 0;
  // told when the session starts (why it is Read Only or in place, where
  // an earlier TMP went), a message line's worth; empty when none
  std::array<char, 80> start_notice{};
  uint8_t start_notice_size = 0;

  FileSlot& Slot(SlotId id) { return slots[static_cast<size_t>(id)]; }
  const FileSlot& Slot(SlotId id) const { return slots[static_cast<size_t>(id)]; }
  FileSlot& Input() { return Slot(SlotId::Input); }
  FileSlot& Output() { return Slot(SlotId::Output); }
  FileSlot& Extract() { return Slot(SlotId::Extract); }
  FileSlot& Auxiliary() { return Slot(SlotId::Auxiliary); }
  const FileSlot& Input() const { return Slot(SlotId::Input); }
  const FileSlot& Output() const { return Slot(SlotId::Output); }

  // the line ends the files written get now: under auto a new input is
  // written with LF, whatever an earlier file of the run had
  LineEnds WrittenLineEnds() const {
    if (line_ends_follow_input && Input().Has(FileSlot::NewFile)) return LineEnds::Lf;
    return line_ends;
  }
  bool WrittenEndMark() const {
    if (line_ends_follow_input && Input().Has(FileSlot::NewFile)) return false;
    return end_mark;
  }

  // area/flags byte (high) and error code (low) of the last device error the
  // user chose to process
  uint16_t LastDeviceError = 0;
  // the file the current DOS operation works on
  const FileControlBlock* ActiveFile = nullptr;
  // nobody is at the keyboard any more (the terminal went away, or the run
  // was told to stop): dialogs give up at once instead of asking
  bool Unattended = false;
  // major (low byte) and minor (high byte); 0 under DOS 1.x
  uint16_t DosVersion = 0;
  // drive of the T setting of EDIT= (1 = A), 0 = none
  uint8_t TableDrive = 0;
  // the drive letters DOS knows
  uint16_t DriveCount = 0;
};

}  // namespace scrivon
