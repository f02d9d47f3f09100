// The two dialogs that let a session survive its diskettes: continuing a
// full output on another drive or diskette, and putting back the diskette
// of a file that could not be opened again.
#pragma once

#include <cstdint>

#include "files/file_slot.h"

namespace scrivon {

struct FilesContext;

// a block write to INPUT (rewritten in place) or OUTPUT met a full disk.
// Success: a new file has been created and is open, with WritePosition 0,
// in the OUTPUT slot (for INPUT under Edit-in-Place the file continues
// there) or in the slot itself for OUTPUT; FlushWriteBlock then writes the
// block again at its start. Failure: the user chose to terminate, or a
// device error occurred.
bool DiskFullRecovery(FilesContext& ed, SlotId id);

enum class ReopenReply : uint8_t { Retry, Proceed };
// the slot's file could not be opened again; positions are kept either way
ReopenReply ReopenDialog(FilesContext& ed, SlotId id);

}  // namespace scrivon
