#include "core/program.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/editor.h"
#include "core/session.h"
#include "files/hangup_save.h"
#include "files/session_files.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// the line telling where the text of a session that ended unsaved went;
// `why` says why it ended
void ReportSave(Console& console, const char* why, const HangUpSave& saved) {
  if (saved.result == HangUpResult::NothingToSave) return;
  std::string line = why;
  if (saved.result == HangUpResult::Failed) {
    line += " The text could NOT be saved.\r\n";
  } else {
    line += saved.result == HangUpResult::Saved ? " Text saved as " : " Part of the text saved as ";
    line += saved.file.spelling.host[0] != '\0' ? saved.file.spelling.host : "the SAV file";
    line += ".\r\n";
  }
  if (saved.kept_output) {
    const char* host = saved.kept_output->spelling.host;
    line += saved.result == HangUpResult::Failed ? "Part of the text kept in " : "Its beginning kept in ";
    line += host[0] != '\0' ? host : "the TMP file";
    line += ".\r\n";
  }
  console.WriteStandardOutput(line);
}

// texts that END could not write: each is told, and the run fails
int ReportKeptTexts(Console& console, const FilesState& files, int status) {
  if (files.kept_text_count == 0) return status;
  for (size_t i = 0; i < files.kept_text_count && i < files.kept_texts.size(); ++i) {
    ReportSave(console, "END FAILED.", files.kept_texts[i]);
  }
  return status == kExitOk ? kExitFatal : status;
}

}  // namespace

int RunProgram(const ProcessContext& process, Console& console, ProgramHooks* hooks) {
  Dos dos(process);
  PrinterPorts printers(process);
  // the state record holds the whole text buffer: it lives on the heap, taken
  // once for the run
  auto editor = std::make_unique<Editor>(console, dos, printers, process);
  if (hooks != nullptr) hooks->OnStart(*editor);
  int status = kExitOk;
  int stopped_by = 0;
  try {
    ProgramEntry(*editor);
    if (editor->session.edit_mode == EditMode::Terminated) status = kExitFatal;
    // a stop signal during work that then finished its files (END) still
    // tells of the signal
    if (const int stop = console.StopSignal(); stop != 0) status = kExitSignalled + stop;
  } catch (const TerminalSignalled& signalled) {
    stopped_by = signalled.signal_number;
  } catch (const KeysRanOut&) {
    // a stop signal that came as the keys ran out wins over their end
    stopped_by = console.StopSignal();
    if (stopped_by == 0) {
      status = kExitKeysRanOut;
      // nothing is saved, and no empty file this run made is left behind
      try {
        RemoveEmptyOutput(*editor);
      } catch (const KeysRanOut&) {
      }
    }
  }
  if (stopped_by != 0) {
    // the terminal went away or the run was told to stop: the text of an
    // edit session is saved before the terminal is given back
    status = kExitSignalled + stopped_by;
    HangUpSave saved;
    try {
      saved = SaveAndTidy(*editor);
    } catch (const KeysRanOut&) {
      saved.result = HangUpResult::Failed;
    }
    console.Shutdown();
    status = ReportKeptTexts(console, editor->files, status);
    ReportSave(console, "Edit interrupted.", saved);
    return status;
  }
  console.Shutdown();
  return ReportKeptTexts(console, editor->files, status);
}

}  // namespace scrivon
