// Finding the editor's own table files (profiles, the printer table, the
// graphic tables): under DOS 2 they are looked up in the root directory of
// their drive, and the user's current directory is put back afterwards.
#pragma once

#include <cstdint>

namespace scrivon {

struct FilesContext;
struct FileControlBlock;

// under DOS 2: remembers the current directory of the block's drive (drive 0
// meaning the current drive) and, if it is not the root, changes to the
// root of that drive. Under DOS 1.x nothing happens.
void EnterRoot(FilesContext& ed, const FileControlBlock& fcb);
// if a directory was remembered, changes back to it and forgets it
void LeaveRoot(FilesContext& ed);

// how OpenTableFile found the file
struct TableFileLookup {
  bool from_table_drive = false;  // found in the TableDrive's root
  uint8_t drive_before = 0;       // the block's drive before that
};

// opens the file by its block as given (its drive's current directory); if
// that fails, on the TableDrive (0: the default drive) in its root. When
// both fail the block keeps the TableDrive. Record size 1.
bool OpenTableFile(FilesContext& ed, FileControlBlock& fcb, TableFileLookup& lookup);
// closes the file; after a TableDrive find, leaves the root and puts the
// block's own drive back
void CloseTableFile(FilesContext& ed, FileControlBlock& fcb, const TableFileLookup& lookup);

}  // namespace scrivon
