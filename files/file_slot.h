// The file slots: each a DOS file control block with its flags, its 512-byte
// transfer blocks and its positions, and the operations that open, close and
// transfer them. The text moves between the slots and the text buffer one
// segment at a time (segments.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos.h"
#include "state/session_state.h"
#include "text/line_record.h"
#include "text/text_state.h"

namespace scrivon {

struct FilesContext;
struct FilesState;

inline constexpr uint16_t kBlockSize = 512;
// as many lines as fit
inline constexpr uint16_t kAllLines = 65535;
// END reads up to this many bytes below the buffer's end (two lines); a
// line with a marked end takes two bytes more
inline constexpr uint16_t kFinalReserve = 508;
inline constexpr uint16_t FinalReserve(LineMarks marks) {
  return marks == LineMarks::Plain ? kFinalReserve : kFinalReserve + 4;
}

enum class SlotId : uint8_t { Input, Output, Extract, Auxiliary };

struct FileSlot {
  // flags
  static constexpr uint8_t Assigned = 0x01;       // a file name is assigned
  static constexpr uint8_t NewFile = 0x02;        // (INPUT) the file did not exist
  static constexpr uint8_t InterimOutput = 0x04;  // (OUTPUT) written as NAME.TMP
  static constexpr uint8_t KeptOpen = 0x08;       // open for the whole session
  static constexpr uint8_t LastBlock = 0x10;      // (read) end of file follows the block
  static constexpr uint8_t AtEnd = 0x20;          // (read) nothing more will be read
  static constexpr uint8_t BlockLoaded = 0x40;    // (read) the block holds bytes
  static constexpr uint8_t IsOpen = 0x80;         // the file is open

  FileControlBlock fcb;
  uint8_t flags = 0;

  // read side: the next byte to take, the bytes left from it, and the file
  // offset of the next block to read
  std::array<uint8_t, kBlockSize> ReadBlock{};
  uint16_t read_pointer = 0;
  uint16_t read_left = 0;
  uint32_t ReadPosition = 0;
  // how the file's bytes become text, chosen by a survey of the whole file
  // before its first segment is read
  Charset charset = Charset::Cp437;
  bool surveyed = false;
  // the survey read the whole file, and found that the bytes before
  // `changed_until` hold the last that would not come back from reading as
  // they are (0: none); a change accepted since makes it unknown
  bool unchanged_known = false;
  uint32_t changed_until = 0;
  // the first `settled_left` bytes at the read pointer are text bytes
  // already: a line given back to the block when a read failed inside it
  uint16_t settled_left = 0;
  // the last byte taken was a CR, which only a line feed makes a line end
  bool cr_pending = false;
  // the user has been told that this file lost bytes in the reading
  bool drop_told = false;
  // ... and that its long lines are shown in pieces
  bool pieces_told = false;
  // a read has come to the end of the file's first line
  bool first_end_read = false;

  // write side: the bytes collected so far, and the file offset at which
  // the block is written next
  std::array<uint8_t, kBlockSize> WriteBlock{};
  uint16_t write_pointer = 0;
  uint32_t WritePosition = 0;

  // (OUTPUT) the output's own extension while InterimOutput is in force
  std::array<char, 3> kept_extension{' ', ' ', ' '};

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Set(uint8_t flag) { flags = static_cast<uint8_t>(flags | flag); }
  void Clear(uint8_t flag) { flags = static_cast<uint8_t>(flags & ~flag); }
  uint16_t WriteSpace() const { return static_cast<uint16_t>(kBlockSize - write_pointer); }
};

// the name slot the profile file is read and written through
struct ProfileSlot {
  FileControlBlock fcb;
  uint8_t flags = 0;  // FileSlot::Assigned
  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
};

// ---------------------------------------------------------------------------
// slot operations. All report success or failure; a failure has been told to
// the user (a message, a dialog, or the critical-error box).

// opens the existing file: fails at once (quietly) unless the slot is
// Assigned and not IsOpen; "Requested file NOT found." when it is missing
bool OpenSlot(FilesContext& ed, SlotId id);
// INPUT for rewriting in place: sets KeptOpen, then opens as OpenSlot
bool OpenSlotInPlace(FilesContext& ed, SlotId id);
// creates the file, emptying one of that name; "Diskette Directory on Drive
// X is FULL!!" when the directory is full
bool CreateSlot(FilesContext& ed, SlotId id);
// closes the file if it is open, without flushing; flags other than IsOpen
// and the positions stay
void CloseSlot(FilesContext& ed, SlotId id);
// makes sure the file is open before a transfer, reopening it by its
// control block with the positions kept; the reopen dialog on failure. A
// read slot at LastBlock or AtEnd needs no file and succeeds at once.
bool EnsureOpen(FilesContext& ed, SlotId id);
// flushes the WriteBlock (nothing when empty), then closes unless KeptOpen
bool CloseBetweenSegments(FilesContext& ed, SlotId id);
// one 0x1A after the last byte written (when the files written get one),
// flush, the length cut to the end of the new text when KeptOpen, close;
// all of IsOpen, BlockLoaded, LastBlock and KeptOpen cleared. Does nothing
// and succeeds unless IsOpen.
bool CloseWithEndMark(FilesContext& ed, SlotId id);

enum class BlockLoad : uint8_t { Loaded, EndOfFile, Failed };
// fills the ReadBlock from ReadPosition, after the bytes it still holds not
// yet taken (a character cut by the block's end). EndOfFile when nothing
// more is to come; Failed (the read was given up in the critical-error box)
// leaves the positions and the bytes not taken as they were, so a later
// read tries the same block
BlockLoad LoadReadBlock(FilesContext& ed, SlotId id);
// writes the WriteBlock at WritePosition. An in-place block that would reach
// input not yet read is held back and sets WriterCaughtUp (success).
bool FlushWriteBlock(FilesContext& ed, SlotId id);

// ---------------------------------------------------------------------------
// segments

// appends up to `count` lines (kAllLines: as many as fit below ReadLimit)
// from the INPUT file at text end; returns the count not read
uint16_t ReadInputLines(FilesContext& ed, uint16_t count);
// writes the lines from text start up to `end` (text end when none; a line
// start) to the output, or into the input itself under Edit-in-Place, and
// removes them from the buffer. In place, it stops early at a line end when
// the writer has caught up with the input not yet read (WriterCaughtUp).
bool WriteOutputLines(FilesContext& ed, std::optional<TextPos> end);
// the slot written to: INPUT under Edit-in-Place, else OUTPUT
SlotId WriteTarget(const FilesContext& ed);
// END's copy of the rest of the file: ReadLimit to buffer size - 508, then
// write and read until the input is new or at its end. False when a write
// (or the reading that in-place writing waits for) failed; the lines not
// written are still in the buffer. OUTPUT is closed between segments as
// usual: EnsureOpen it before CloseWithEndMark.
bool WriteRestOfFile(FilesContext& ed);

// appends the text from..to (whole lines) to a written slot's WriteBlock,
// each line end as the files written end their lines and the last line with
// a real end (RealEndOf) whatever its own, flushing whenever the block is
// full; the text is not changed. Callers EnsureOpen first and
// CloseBetweenSegments after.
bool AppendTextToSlot(FilesContext& ed, SlotId id, TextPos from, TextPos to);

// the real end (LF or CR LF) of the file line whose piece starts at
// `line_start`: its last piece's end; where that is none or not yet read,
// the nearest real end above, else the end of the input's first line, else
// LF. LF alone unless the lines keep their own ends.
LineEnd RealEndOf(const FilesContext& ed, TextPos line_start);

// the line ends of the text and of the files written, from the SCRIVON_EOL
// setting: "crlf" (CR LF after every line and a final 0x1A; a long line is
// split for good), "lf" (LF, no end mark; a long line is read as pieces),
// or "auto", also when empty or unknown (each line keeps its own end, a long
// line is read as pieces, and an end mark follows when the input's last
// byte is one)
void ChooseLineEnds(FilesContext& ed, std::string_view setting);

// a stop asked for by SIGTERM, SIGHUP or SIGINT while the way out has not
// begun. The long transfers (reading and writing segments, MERGE, PRINT)
// look between lines, end their piece of work there with the text, the
// blocks and the files consistent, and then call StopIfSignalled, which
// throws TerminalSignalled: the way out that saves the edit.
bool StopPending(FilesContext& ed);
void StopIfSignalled(FilesContext& ed);

// a slot read and rewritten in place whose file still holds bytes not yet
// read: no block may be written over them
bool HoldsUnreadInput(const FileSlot& slot);
// the letter of the slot's drive (the default drive for drive code 0)
char DriveLetter(const FilesContext& ed, const FileSlot& slot);
// closes the file if it is open, then clears the slot's name, flags and
// positions (a file command's reset to unassigned)
void ResetSlot(FilesContext& ed, SlotId id);

// the input file as the session holds it, compared with what its name
// leads to now: when another program changed or replaced it, the user is
// asked whether to go on (with the text from the file held). False for N.
// A name that has gone, a new input and a run with nobody to ask go on.
bool ConfirmInputUnchanged(FilesContext& ed);

}  // namespace scrivon
