/*
 * Moves the options record between memory and its profile file, and makes the default name for
 * that file. The profile slot links the steps: BuildDefaultProfileName fills it, and ReadProfile
 * and WriteProfile work on the file it names. Reads go into a separate image and reach the record
 * only once accepted, after which BoundLengths limits the lengths. ActivateFile is called on the
 * block before each transfer, create or close made directly here.
 */
#include "files/profile_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "files/device_errors.h"
#include "files/files_context.h"
#include "files/table_root.h"
#include "platform/dos.h"
#include "screen/keyboard.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kDirectoryFull =
    "Directory full, profile not written. Press any key to continue.\n"sv;
constexpr Template kDiskFull = "Diskette full, profile not written. Press any key to continue.\n"sv;

constexpr uint16_t kMacroBytes = kDataMacroCount * kDataMacroSize;

void ErrorAndWait(FilesContext& ed, Template message) {
  ErrorMessage(ed, message);
  ReadKey(ed);
}

// lengths from a file that index fixed areas stay inside them
void BoundLengths(Profile& profile) {
  profile.SetWord(profile_offset::kMaskLength,
                  std::min<uint16_t>(profile.MaskLength(), kLineColumns));
  for (int i = 0; i < kDataMacroCount; ++i) {
    uint8_t* macro = profile.Macro(i);
    // The length is in bytes 1 and 2, low byte first: 0x05 0x01 means 261. One that is too long is
    // cut to the size of the data area, which fits the low byte.
    const uint16_t length = static_cast<uint16_t>(macro[1] | macro[2] << 8);
    if (length > kDataMacroDataSize) {
      macro[1] = kDataMacroDataSize;
      macro[2] = 0;
    }
  }
  if (profile.PrinterUnit() > 2) profile.SetWord(profile_offset::kPrinterUnit, 0);
}

}  // namespace

bool ReadProfile(FilesContext& ed) {
  FileControlBlock& fcb = ed.files.profile_slot.fcb;
  TableFileLookup lookup;
  if (!OpenTableFile(ed, fcb, lookup)) return false;
  Profile& profile = ed.profile;
  // read aside first: a read given up half-way keeps the options as they were
  std::array<uint8_t, kProfileSize> image = profile.bytes;
  fcb.random_record = 0;
  ActivateFile(ed, fcb);
  const BlockRead read = ed.dos.RandomBlockRead(fcb, image.data(), kProfileSize);
  // A short read is accepted, since an options-only profile ends at 564 of the 1,753 bytes asked
  // for; only a failed read is refused.
  const bool ok = read.result != ReadResult::Failed;
  RequestGivenUp(ed);
  CloseTableFile(ed, fcb, lookup);
  if (!ok) return false;
  profile.bytes = image;
  profile.OptionsModified = false;
  // A profile without macros may be too short to cover their area, so it is zeroed rather than
  // left with macros from before the read.
  if (profile.MacroCount() == 0) {
    std::fill_n(profile.bytes.begin() + profile_offset::kMacros, kMacroBytes, 0);
  }
  BoundLengths(profile);
  return true;
}

bool ReadProfileMacros(FilesContext& ed, FileControlBlock& fcb) {
  TableFileLookup lookup;
  if (!OpenTableFile(ed, fcb, lookup)) return false;
  bool ok = false;
  if (fcb.file_size == kProfileSize) {
    std::array<uint8_t, kMacroBytes> macros{};
    // The position is a byte offset here, so the read starts right at the macros and skips the
    // options.
    fcb.random_record = profile_offset::kMacros;
    ActivateFile(ed, fcb);
    const BlockRead read = ed.dos.RandomBlockRead(fcb, macros.data(), kMacroBytes);
    RequestGivenUp(ed);
    if (read.result == ReadResult::Complete && read.count == kMacroBytes) {
      Profile& profile = ed.profile;
      std::copy(macros.begin(), macros.end(), profile.bytes.begin() + profile_offset::kMacros);
      // A count other than zero also makes WriteProfile choose the full 1,753-byte size.
      profile.SetWord(profile_offset::kMacroCount, kDataMacroCount);
      BoundLengths(profile);
      ok = true;
    }
  }
  CloseTableFile(ed, fcb, lookup);
  return ok;
}

void WriteProfile(FilesContext& ed) {
  ProfileSlot& slot = ed.files.profile_slot;
  Profile& profile = ed.profile;
  if (!slot.Has(FileSlot::Assigned) || !profile.OptionsModified) return;
  FileControlBlock& fcb = slot.fcb;
  ActivateFile(ed, fcb);
  const DosResult created = ed.dos.Create(fcb);
  if (created != DosResult::Ok) {
    if (RequestGivenUp(ed) || created == DosResult::DeviceError) return;
    ErrorAndWait(ed, kDirectoryFull);
    return;
  }
  // Records of one byte make positions and counts byte numbers; DOS sets its own default record
  // size on create, so this follows it.
  fcb.record_size = 1;
  fcb.random_record = 0;
  const uint16_t size = profile.MacroCount() != 0 ? kProfileSize : kProfileOptionsSize;
  ActivateFile(ed, fcb);
  const BlockWrite written = ed.dos.RandomBlockWrite(fcb, profile.bytes.data(), size);
  if (written.result == WriteResult::DiskFull) {
    ErrorAndWait(ed, kDiskFull);
  } else {
    RequestGivenUp(ed);
  }
  // A DOS block write of zero records sets the file's size to the current position. If the disk
  // filled after 300 bytes, the file is cut to those 300 before it is closed.
  fcb.random_record = written.count;
  ActivateFile(ed, fcb);
  ed.dos.RandomBlockWrite(fcb, profile.bytes.data(), 0);
  RequestGivenUp(ed);
  ActivateFile(ed, fcb);
  ed.dos.Close(fcb);
  RequestGivenUp(ed);
}

void DefaultProfileName(const FileControlBlock& file, FileControlBlock& profile) {
  // The two arguments must be different blocks: this reset would wipe the extension that is read
  // below.
  profile = FileControlBlock{};
  profile.drive = file.drive;
  DosName name = kBlankDosName;
  size_t n = 0;
  name[n++] = '$';
  if (file.extension[0] == ' ') {
    for (char c : "PRF"sv) name[n++] = c;
  } else {
    for (char c : file.extension) {
      if (c == ' ') break;
      name[n++] = c;
    }
  }
  // The name cannot run into the extension: one dollar sign, at most three letters and these four
  // make 8. COB gives $COB$$$$.PRF and C gives $C$$$$.PRF.
  for (int i = 0; i < 4; ++i) name[n++] = '$';
  name[8] = 'P';
  name[9] = 'R';
  name[10] = 'F';
  profile.SetName(name);
  DeriveSpelling(profile, file);
}

void BuildDefaultProfileName(FilesContext& ed) {
  FilesState& files = ed.files;
  const FileSlot& from = files.Input().Has(FileSlot::NewFile) ? files.Output() : files.Input();
  DefaultProfileName(from.fcb, files.profile_slot.fcb);
  // Assigned replaces all the slot's earlier flags instead of being added to them.
  files.profile_slot.flags = FileSlot::Assigned;
}

void RespellProfileAfterInput(FilesContext& ed) {
  FilesState& files = ed.files;
  FileControlBlock& profile = files.profile_slot.fcb;
  const FileControlBlock& input = files.Input().fcb;
  if (profile.spelling.name == input.Name()) DeriveSpelling(profile, input);
}

}  // namespace scrivon
