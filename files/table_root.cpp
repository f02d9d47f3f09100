/*
 * Opens table files, first where the block points and then in the root of TableDrive, with
 * saved_directory carrying the way back. An empty string there means there is nothing to restore.
 * It holds one directory, so each EnterRoot needs its LeaveRoot before the next one.
 */
#include "files/table_root.h"

#include <cstring>
#include <string_view>

#include "files/device_errors.h"
#include "files/files_context.h"
#include "platform/dos.h"

namespace scrivon {

void EnterRoot(FilesContext& ed, const FileControlBlock& fcb) {
  ed.files.saved_directory[0] = '\0';
  if (ed.files.DosVersion == 0) return;
  // Drives count from 1 in the block but from 0 in CurrentDrive: a current drive of 2 gives 3, and
  // so the letter C.
  const uint8_t drive =
      fcb.drive != 0 ? fcb.drive : static_cast<uint8_t>(ed.dos.CurrentDrive() + 1);
  auto& saved = ed.files.saved_directory;
  saved[0] = static_cast<char>('A' + drive - 1);
  saved[1] = ':';
  saved[2] = '\\';
  ActivateFile(ed, fcb);
  // a directory too deep to remember is not left: the lookup then happens
  // where the user is
  if (ed.dos.GetCurrentDirectory(drive, saved.data() + 3, saved.size() - 3) != DosResult::Ok ||
      saved[3] == '\0') {
    saved[0] = '\0';
    return;
  }
  // The array has no closing NUL; its size of 3 gives the view its length.
  const char root[] = {saved[0], ':', '\\'};
  ed.dos.ChangeDirectory(std::string_view(root, sizeof root));
  RequestGivenUp(ed);
}

void LeaveRoot(FilesContext& ed) {
  auto& saved = ed.files.saved_directory;
  if (saved[0] == '\0') return;
  ed.dos.ChangeDirectory(std::string_view(saved.data(), std::strlen(saved.data())));
  RequestGivenUp(ed);
  saved[0] = '\0';
}

bool OpenTableFile(FilesContext& ed, FileControlBlock& fcb, TableFileLookup& lookup) {
  lookup = TableFileLookup{};
  ActivateFile(ed, fcb);
  if (ed.dos.Open(fcb) == DosResult::Ok) {
    fcb.record_size = 1;
    return true;
  }
  lookup.drive_before = fcb.drive;
  // The drive is set before EnterRoot, which reads it to choose whose directory to remember.
  fcb.drive = ed.files.TableDrive;
  EnterRoot(ed, fcb);
  ActivateFile(ed, fcb);
  if (ed.dos.Open(fcb) == DosResult::Ok) {
    fcb.record_size = 1;
    // The root stays current while the file is open; CloseTableFile needs this same lookup to undo
    // that.
    lookup.from_table_drive = true;
    return true;
  }
  RequestGivenUp(ed);
  LeaveRoot(ed);
  // the block keeps the TableDrive: a profile found nowhere is made there
  fcb.drive = ed.files.TableDrive;
  return false;
}

void CloseTableFile(FilesContext& ed, FileControlBlock& fcb, const TableFileLookup& lookup) {
  ActivateFile(ed, fcb);
  ed.dos.Close(fcb);
  RequestGivenUp(ed);
  if (!lookup.from_table_drive) return;
  LeaveRoot(ed);
  fcb.drive = lookup.drive_before;
}

}  // namespace scrivon
