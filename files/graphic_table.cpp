/*
 * Loads the graphic table that the profile's option byte selects, working through the one
 * AUXILIARY slot. A successful OpenTableInRoot leaves the drive in its root directory, so it must
 * be paired with CloseTableInRoot; after a failed open the directory is already restored.
 * LoadGraphicTable reads the file straight into the print state and only then decides whether its
 * contents count.
 */
#include "files/graphic_table.h"

#include <algorithm>
#include <cstring>

#include "files/device_errors.h"
#include "files/file_slot.h"
#include "files/files_context.h"
#include "files/print_state.h"
#include "files/table_root.h"
#include "platform/dos.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kNotFound = "Requested Graphic Table NOT found. Press any key.\n"sv;
constexpr Template kInvalid = "Graphic Table is INVALID, NOT loaded. Press any key.\n"sv;
constexpr std::string_view kSignature = "$GRAFTB$";
constexpr uint16_t kIdentifier = 8;

}  // namespace

bool OpenTableInRoot(FilesContext& ed, std::string_view name) {
  FileSlot& aux = ed.files.Auxiliary();
  aux = FileSlot{};
  aux.fcb.drive = ed.files.TableDrive;
  // A shorter name leaves the rest of the field as the fresh slot set it; a longer one is cut at
  // 8.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 8), aux.fcb.name);
  std::memcpy(aux.fcb.extension, "PRF", 3);
  aux.flags = FileSlot::Assigned;
  EnterRoot(ed, aux.fcb);
  ActivateFile(ed, aux.fcb);
  const bool opened = ed.dos.Open(aux.fcb) == DosResult::Ok;
  if (RequestGivenUp(ed) || !opened) {
    LeaveRoot(ed);
    return false;
  }
  // With records of one byte, the block read that follows counts in bytes.
  aux.fcb.record_size = 1;
  aux.fcb.random_record = 0;
  return true;
}

void CloseTableInRoot(FilesContext& ed) {
  FileSlot& aux = ed.files.Auxiliary();
  ActivateFile(ed, aux.fcb);
  ed.dos.Close(aux.fcb);
  RequestGivenUp(ed);
  LeaveRoot(ed);
}

void LoadGraphicTable(FilesContext& ed) {
  const uint8_t id = ed.profile.Byte(profile_offset::kGraphicTable);
  if (id == ' ' || id == 0) return;
  char name[8];
  std::memcpy(name, "$GRAFTB", 7);
  name[7] = static_cast<char>(id);
  if (!OpenTableInRoot(ed, {name, sizeof name})) {
    AskReply(ed, kNotFound);
    return;
  }
  PrintState& p = ed.files.print;
  FileControlBlock& fcb = ed.files.Auxiliary().fcb;
  ActivateFile(ed, fcb);
  const BlockRead read = ed.dos.RandomBlockRead(fcb, p.GraphicTable.data(), kGraphicTableSize);
  // the signature and identifier must come from this file, not from a
  // table read before
  const bool valid = read.result != ReadResult::Failed && !RequestGivenUp(ed) &&
                     read.count > kIdentifier && p.GraphicTable[kIdentifier] == id &&
                     std::memcmp(p.GraphicTable.data(), kSignature.data(), kSignature.size()) == 0;
  // The read has already overwritten the table in memory, so a bad file also loses the earlier
  // table, and the 0 marks that none is loaded.
  p.graphic_table_loaded = valid ? id : 0;
  CloseTableInRoot(ed);
  if (!valid) AskReply(ed, kInvalid);
}

}  // namespace scrivon
