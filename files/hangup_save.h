// What a run that has to stop in the middle of an edit session saves on
// its way out (the terminal went away, or SIGTERM): the text as END would
// have written it, in a new file named after the output with extension SAV.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/dos.h"

namespace scrivon {

struct FilesContext;

enum class HangUpResult : uint8_t {
  NothingToSave,  // no edit session, read only, or the files hold the text
  Saved,          // the whole text is in the file
  Partial,        // the file holds the text only up to a failed transfer
  Failed,         // no file could be created
};

struct HangUpSave {
  HangUpResult result = HangUpResult::NothingToSave;
  // the file written (its host spelling once created)
  FileControlBlock file;
  // the file holds all that the file being written held
  bool holds_written = false;
  // the output this run created, kept for the part of the text that only it
  // holds (an END cut short); no name when there is none
  std::optional<FileControlBlock> kept_output;
};

// the extensions tried in turn: SAV, then SA1 to SA9, then S10 to S99
inline constexpr int kSaveNameTries = 100;
void SaveExtension(int attempt, char extension[3]);

// sets Unattended (no dialog asks any more), then saves when an edit
// session's text differs from its files. The new file is written next to
// the output (or, when that drive fails, on the default drive) and never
// over an existing file: the text written so far by PUT, the block not yet
// written, the buffer with the lines being edited, and the input not yet
// read, then the end mark.
HangUpSave SaveOnHangUp(FilesContext& ed);

// SaveOnHangUp, and then the output this run created is removed when it
// holds nothing the SAV file lacks (it is empty, or the SAV file holds all
// it held)
HangUpSave SaveAndTidy(FilesContext& ed);

// END could not write the text and the user gave the error up (the reopen
// or device-error dialog, or a full disk): the text is saved the same way,
// but the session's settings and dialogs stay as they were for what comes
// after it (SaveAndTidy). The outcome is kept for the end of the run, which
// tells of it. False when the files hold the text (nothing was saved).
bool KeepGivenUpText(FilesContext& ed);

}  // namespace scrivon
