// The files of a session on a Linux file system: what start-up looks at
// before it creates anything (a name that is no regular file, an input too
// large for 32-bit positions, a file or directory the user may not write,
// a symbolic link, a NAME.TMP left by an earlier run), and the end of a run
// that does not save (no empty file left behind that the run created).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_slot.h"
#include "platform/dos.h"

namespace scrivon {

struct FilesContext;
struct FilesState;

enum class NamedFile : uint8_t {
  Usable,       // a regular file, or nothing of that name
  NotAFile,     // a directory, a FIFO, a device
  TooLarge,     // 4 GiB or more: past the control block's positions
  DeviceError,  // given up in the critical-error box
};
// a file named for a session, before anything is created
NamedFile ExamineNamedFile(FilesContext& ed, const FileControlBlock& fcb);

// for an input that the output is to replace: the user may not write it,
// so the session is Read Only; or only its directory refuses, so the file
// is edited in place (no TMP, no BAK). The reason is told when the session
// starts.
void ApplyInputAccess(FilesContext& ed);

// OUTPUT becomes NAME.TMP beside the input's file (the file a symbolic link
// leads to, under its own name), spelled after it; the slot keeps the
// extension of the name it replaces at END
void UseInterimName(FilesContext& ed);

// the exclusive lock of a session that may change its text, on the file it
// edits (the input, or a new file's output), open in its slot and held
// there for the whole session; taken before any NAME.TMP is judged. False
// when another session holds it: the file is being edited, so this session
// is Read Only (told when it starts) and makes nothing. Where the file
// system has no locks the session goes on without one.
bool LockEditedFile(FilesContext& ed, SlotId id);
// an existing file named as the output that another session edits: the
// session is Read Only, told as above, and the file is left alone; true
// then
bool OutputEditedElsewhere(FilesContext& ed);

// an existing NAME.TMP, found by a session that holds its input's lock,
// belongs to no live session: one that holds bytes (the only copy an
// earlier crash may have left) is renamed to the first free name of the SAV
// series before the run creates its own, an empty one is removed. The line
// telling of a kept one, empty otherwise.
std::string KeepForeignInterim(FilesContext& ed);

// a run that ends without saving (keys ran out, a fatal start-up): the
// output this run created goes again while nothing has been written to it
void RemoveEmptyOutput(FilesContext& ed);
// the same in two steps, for an end that saves the text elsewhere first
// (the hang-up save takes the OUTPUT slot over): the name of the output this
// run created and whether anything has gone into it, taken before; nothing
// when the run created none
struct CreatedOutputFile {
  FileControlBlock name;
  bool written = false;
};
std::optional<CreatedOutputFile> CreatedOutput(const FilesState& files);
void RemoveFile(FilesContext& ed, FileControlBlock fcb);

// the notice for the start of the session, a message ended by a line feed
// (cut to the message line); taken once, empty when none
void SetStartNotice(FilesState& files, std::string_view notice);
std::string_view TakeStartNotice(FilesState& files);

}  // namespace scrivon
