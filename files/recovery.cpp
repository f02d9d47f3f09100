// The disk-full dialog and the reopen dialog.
//
// A drive letter names a host directory, so "another diskette" may well be
// the same directory with room made in it, or a second letter for the same
// directory. Before a new file is created its name is looked up: when it is
// the very file that was being written, writing simply goes on at its end
// (creating would empty it); when it is the input file, the choice is
// refused (creating would destroy the text not yet read).

#include "files/recovery.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "files/device_errors.h"
#include "files/files_context.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/text_bars.h"
#include "screen/tones.h"
#include "text/text_display.h"
#include "text/text_state.h"

namespace scrivon {
namespace {

using namespace std::literals;

// the disk-full panel, rows 19 to 24 of the 25-row screen
constexpr Template kDiskFull =
    "\x1b\x01"
    "Diskette in drive X is FULL! \x1b\x00Output file has been closed.\n"sv;
constexpr Template kSelect = "\x1b\x00Please select from the following actions:\n"sv;
constexpr Template kChoiceSwitch =
    "\x1b\x01"
    "1\x1b\x00 - Switch to another drive\n"sv;
constexpr Template kChoiceChange =
    "\x1b\x01"
    "2\x1b\x00 - Change diskettes in drive X\n"sv;
constexpr Template kChoiceQuit =
    "\x1b\x01"
    "3\x1b\x00 - Terminate session via QUIT\n"sv;
constexpr Template kAskAction = "Reply with desired action \n"sv;
constexpr Template kAskDrive = "Use which drive? \n"sv;
constexpr Template kInsertDiskette = "Press any key when new diskette has been inserted.\n"sv;

// the reopen panel, rows 22 to 24 of the 25-row screen
constexpr Template kReopen = "\x1b\x01Reopen of         file                FAILED.\n"sv;
constexpr Template kVerify =
    "\x1b\x00Verify that correct diskette is in drive \x1b\x01X\x1b\x00.\n"sv;
constexpr Template kAskReopen =
    "Reply \"\x1b\x01R\x1b\x00\" to retry operation, \"\x1b\x01P\x1b\x00\" to accept error and "
    "proceed. \n"sv;

constexpr uint8_t kChoiceSwitchBit = 1;
constexpr uint8_t kChoiceChangeBit = 2;
constexpr uint8_t kChoiceQuitBit = 4;
constexpr char kLastDiskLetter = 'D';

FileSlot& SlotOf(FilesContext& ed, SlotId id) { return ed.files.Slot(id); }

// `row` as on the 25-row screen: the panels keep their distance from the
// last text row on any other
void DrawAt(FilesContext& ed, int row, int column, Template text) {
  const int shown = PanelRow(ed, row);
  SetCursor(ed, shown, 1);
  ClearRow(ed);
  SetCursor(ed, shown, column);
  PutTemplate(ed, text);
}

// the panel's template with the drive letter in the place of its X
void DrawWithDrive(FilesContext& ed, int row, int column, Template text, char letter) {
  MessageBuffer filled(text);
  filled.Fill("X", std::string_view(&letter, 1));
  DrawAt(ed, row, column, filled.text());
}

void RedrawTextArea(FilesContext& ed) {
  ed.screen.panel_top = 0;
  ClearMessage(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
}

// a message that waits for a key of any kind
void ShowAndWait(FilesContext& ed, Template message, bool error) {
  ClearMessage(ed);
  if (error) {
    ErrorMessage(ed, message);
  } else {
    QuietMessage(ed, message);
  }
  ReadKey(ed);
  ClearMessage(ed);
}

// the input holds text that has not been read yet, so its file is needed
bool InputStillToRead(const FileSlot& input) {
  return input.Has(FileSlot::Assigned) && !input.Has(FileSlot::NewFile) &&
         !input.Has(FileSlot::AtEnd) && !input.Has(FileSlot::LastBlock);
}

struct Probe {
  DosResult result = DosResult::NotFound;
  std::optional<FileIdentity> identity;
};

// which host file the block's name leads to, without disturbing the block
Probe IdentityByName(FilesContext& ed, const FileControlBlock& named) {
  FileControlBlock probe;
  probe.drive = named.drive;
  probe.SetName(named.Name());
  ActivateFile(ed, probe);
  Probe found;
  found.result = ed.dos.Open(probe);
  if (RequestGivenUp(ed)) found.result = DosResult::DeviceError;
  if (found.result == DosResult::Ok) {
    found.identity = ed.dos.Identity(probe);
    ActivateFile(ed, probe);
    ed.dos.Close(probe);
    RequestGivenUp(ed);
  }
  // the block goes out of scope here
  ed.files.ActiveFile = nullptr;
  return found;
}

std::optional<FileIdentity> IdentityOfSlot(FilesContext& ed, const FileSlot& slot) {
  // a file held for the session is never opened a second time: closing
  // that one would give up its lock on some file systems
  if (const std::optional<FileIdentity> held = ed.dos.Identity(slot.fcb)) return held;
  if (!slot.Has(FileSlot::Assigned) || slot.Has(FileSlot::NewFile)) return std::nullopt;
  const Probe probe = IdentityByName(ed, slot.fcb);
  return probe.identity;
}

// step 1: the file keeps the whole blocks written before the one that
// failed (a part of that block may have gone out before the disk filled);
// a file that still holds unread input is left as it is
void CloseFullFile(FilesContext& ed, FileSlot& slot) {
  if (ed.dos.IsOpen(slot.fcb)) {
    if (!HoldsUnreadInput(slot)) {
      slot.fcb.random_record = slot.WritePosition;
      ActivateFile(ed, slot.fcb);
      ed.dos.RandomBlockWrite(slot.fcb, slot.WriteBlock.data(), 0);
      RequestGivenUp(ed);
    }
    ActivateFile(ed, slot.fcb);
    ed.dos.Close(slot.fcb);
    RequestGivenUp(ed);
  }
  slot.Clear(FileSlot::IsOpen);
}

uint8_t OfferedChoices(const FilesContext& ed, const FileSlot& slot, SlotId id) {
  uint8_t offered = kChoiceSwitchBit | kChoiceChangeBit | kChoiceQuitBit;
  const FileSlot& input = ed.files.Input();
  const bool input_on_drive =
      (id == SlotId::Input || DriveLetter(ed, input) == DriveLetter(ed, slot));
  // taking that diskette out would take the input away
  if (InputStillToRead(input) && input_on_drive) offered &= ~kChoiceChangeBit;
  return offered;
}

void DrawPanel(FilesContext& ed, char letter, uint8_t offered) {
  ed.screen.panel_top = 19;
  DrawAt(ed, 19, 1, kBrightSeparatorBar);
  DrawWithDrive(ed, 20, 5, kDiskFull, letter);
  DrawAt(ed, 21, 5, kSelect);
  if ((offered & kChoiceSwitchBit) != 0) {
    DrawAt(ed, 22, 10, kChoiceSwitch);
  } else {
    DrawAt(ed, 22, 1, "\n"sv);
  }
  if ((offered & kChoiceChangeBit) != 0) {
    DrawWithDrive(ed, 23, 10, kChoiceChange, letter);
  } else {
    DrawAt(ed, 23, 1, "\n"sv);
  }
  DrawAt(ed, 24, 10, kChoiceQuit);
}

uint8_t AskChoice(FilesContext& ed, uint8_t offered) {
  for (;;) {
    const uint8_t reply = AskReply(ed, kAskAction);
    if (reply >= '1' && reply <= '3' && (offered & (1 << (reply - '1'))) != 0) return reply;
  }
}

// a drive A to D that exists, other than the present one
uint8_t AskDrive(FilesContext& ed, char present) {
  for (;;) {
    const uint8_t reply = AskReply(ed, kAskDrive);
    if (reply < 'A' || reply > kLastDiskLetter || reply == static_cast<uint8_t>(present)) continue;
    const uint8_t drive = static_cast<uint8_t>(reply - 'A' + 1);
    if (drive > ed.dos.DriveCount()) continue;
    return drive;
  }
}

enum class Created : uint8_t { Done, DirectoryFull, Refused, Failed };

// step 8, with the look-up in front of it
Created CreateNewFile(FilesContext& ed, FileSlot& slot, const FileSlot& written,
                      const std::optional<FileIdentity>& written_id,
                      const std::optional<FileIdentity>& input_id, uint8_t old_flags) {
  const Probe probe = IdentityByName(ed, slot.fcb);
  if (probe.result == DosResult::DeviceError) return Created::Failed;
  if (probe.identity && written_id && *probe.identity == *written_id) {
    // the same file (room was made, or the letter names the same
    // directory): it goes on where it stopped. An in-place rewrite may not
    // go on in a second block of the file it still reads from.
    if (HoldsUnreadInput(written)) return Created::Refused;
    slot.fcb.ResetTransfer();
    ActivateFile(ed, slot.fcb);
    const DosResult opened = ed.dos.Open(slot.fcb);
    if (opened != DosResult::Ok)
      return RequestGivenUp(ed) ? Created::Failed : Created::DirectoryFull;
    slot.fcb.record_size = 1;
    slot.WritePosition = written.WritePosition;
    slot.flags = &slot == &written ? old_flags : FileSlot::Assigned;
    slot.Set(FileSlot::IsOpen);
    return Created::Done;
  }
  if (probe.identity && input_id && *probe.identity == *input_id) return Created::Refused;

  // a new file of the same name: nothing is renamed or deleted at END, and
  // the output keeps the name it was written under
  slot.fcb.ResetTransfer();
  ActivateFile(ed, slot.fcb);
  const DosResult created = ed.dos.Create(slot.fcb);
  if (created == DosResult::Ok) {
    slot.fcb.record_size = 1;
    slot.flags = FileSlot::Assigned | FileSlot::IsOpen | FileSlot::BlockLoaded;
    slot.WritePosition = 0;
    ed.profile.SetFileOption(file_option::kEditInPlace, false);
    ed.profile.SetFileOption(file_option::kBackupFile, false);
    return Created::Done;
  }
  if (created == DosResult::DeviceError || RequestGivenUp(ed)) return Created::Failed;
  return Created::DirectoryFull;
}

}  // namespace

bool DiskFullRecovery(FilesContext& ed, SlotId id) {
  if (ed.files.Unattended) return false;
  FileSlot& failed = SlotOf(ed, id);
  const uint8_t old_flags = failed.flags;
  const std::optional<FileIdentity> written_id = ed.dos.Identity(failed.fcb);
  const std::optional<FileIdentity> input_id =
      id == SlotId::Input ? written_id : IdentityOfSlot(ed, ed.files.Input());
  CloseFullFile(ed, failed);

  const char letter = DriveLetter(ed, failed);
  const uint8_t offered = OfferedChoices(ed, failed, id);
  DrawPanel(ed, letter, offered);

  // an in-place rewrite goes on in a file of the input's name through OUTPUT
  FileSlot& slot = SlotOf(ed, SlotId::Output);
  // what the OUTPUT slot named before, for a dialog that ends in failure
  const FileControlBlock saved_fcb = slot.fcb;
  const uint8_t saved_flags = id == SlotId::Output ? old_flags : slot.flags;
  const uint32_t saved_position = slot.WritePosition;
  if (id == SlotId::Input) {
    slot.fcb = FileControlBlock{};
    slot.fcb.drive = failed.fcb.drive;
    slot.fcb.SetName(failed.fcb.Name());
    slot.fcb.spelling = failed.fcb.spelling;
    slot.flags = FileSlot::Assigned;
    slot.WritePosition = 0;
  }
  const uint8_t home_drive = slot.fcb.drive;

  bool result = false;
  for (;;) {
    const uint8_t choice = AskChoice(ed, offered);
    if (choice == '3') break;
    if (choice == '1') {
      // any drive but the full one, the one tried last included
      slot.fcb.drive = AskDrive(ed, letter);
    } else {
      slot.fcb.drive = home_drive;
      ShowAndWait(ed, kInsertDiskette, false);
    }
    const Created created = CreateNewFile(ed, slot, failed, written_id, input_id, old_flags);
    if (created == Created::Done) {
      result = true;
      break;
    }
    if (created == Created::Failed) break;
    if (created == Created::Refused) {
      ShortLowTone(ed);
      continue;
    }
    MessageBuffer text(kDirectoryFullMessage);
    const char chosen = DriveLetter(ed, slot);
    text.Fill("Drive  ", "Drive "s + chosen);
    ShowAndWait(ed, text.text(), true);
  }
  if (!result) {
    // the write fails; the slot names what it named before, so that QUIT
    // removes the right file (and never the input of an in-place rewrite)
    if (ed.dos.IsOpen(slot.fcb)) ed.dos.Close(slot.fcb);
    slot.fcb = saved_fcb;
    slot.fcb.handle = -1;
    slot.flags = static_cast<uint8_t>(saved_flags & ~FileSlot::IsOpen);
    slot.WritePosition = saved_position;
  }
  RedrawTextArea(ed);
  return result;
}

ReopenReply ReopenDialog(FilesContext& ed, SlotId id) {
  if (ed.files.Unattended) return ReopenReply::Proceed;
  const FileSlot& slot = SlotOf(ed, id);
  const std::string_view label = id == SlotId::Input    ? "INPUT  "sv
                                 : id == SlotId::Output ? "OUTPUT "sv
                                                        : "EXTRACT"sv;
  MessageBuffer line(kReopen);
  const size_t label_at = line.text().find("of ") + 3;
  std::copy_n(label.begin(), label.size(), line.bytes + label_at);
  uint8_t name[15];
  FormatFileName(slot.fcb, name);
  const size_t name_at = line.text().find("file ") + 5;
  std::copy_n(name, 14, line.bytes + name_at);

  ed.screen.panel_top = 22;
  DrawAt(ed, 22, 1, kBrightSeparatorBar);
  DrawAt(ed, 23, 5, line.text());
  const char letter = DriveLetter(ed, slot);
  DrawWithDrive(ed, 24, 5, kVerify, letter);

  uint8_t reply = 0;
  do {
    reply = AskReply(ed, kAskReopen);
  } while (reply != 'R' && reply != 'P');
  RedrawTextArea(ed);
  return reply == 'R' ? ReopenReply::Retry : ReopenReply::Proceed;
}

}  // namespace scrivon
