#include "core/startup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/editor.h"
#include "files/device_errors.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/printer_table.h"
#include "files/profile_file.h"
#include "files/session_files.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/letter_case.h"
#include "platform/process_context.h"
#include "screen/function_keys.h"
#include "screen/screen_driver.h"
#include "text/buffer_memory.h"
#include "text/tab_fill.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

constexpr const char* kNoMemory = "Not enough free memory. Edit Terminated.";
constexpr const char* kNotUnique = "File name must be UNIQUE. Edit Terminated.";
constexpr const char* kNoTmp = "File extension TMP is NOT ALLOWED. Edit Terminated.";
constexpr const char* kOutputExists = "Output file already exists. Edit Terminated.";
constexpr const char* kAccessError = "Error accessing file. Edit Terminated.";
constexpr const char* kTooLarge = "File is TOO LARGE (4 GB or more). Edit Terminated.";

// the text buffer needs at least this much memory
constexpr unsigned kMinimumBufferBytes = 8192;

void Fatal(Editor& ed, const char* message) {
  // nothing this run created is left behind empty
  RemoveEmptyOutput(ed);
  ed.console.WriteStandardOutput(message);
  ed.console.WriteStandardOutput("\r\n");
  ed.session.edit_mode = EditMode::Terminated;
}

// the bytes the memory leaves for the text buffer
bool SameName(const FileControlBlock& a, const FileControlBlock& b) {
  return a.drive == b.drive && std::memcmp(a.name, b.name, 8) == 0 &&
         std::memcmp(a.extension, b.extension, 3) == 0;
}

bool HasExtensionTmp(const FileControlBlock& fcb) {
  return std::memcmp(fcb.extension, "TMP", 3) == 0;
}

bool HasWildcard(const FileControlBlock& fcb) {
  for (char c : fcb.name)
    if (c == '?' || c == '*') return true;
  for (char c : fcb.extension)
    if (c == '?' || c == '*') return true;
  return false;
}

// the two names DOS parsed from the command line: the first two arguments
// that are not switches
struct ParsedNames {
  FileControlBlock names[2];
  bool given[2] = {false, false};
};

ParsedNames ParseCommandLineNames(Editor& ed) {
  ParsedNames parsed;
  int n = 0;
  for (const std::string& argument : ed.dos.Arguments()) {
    if (n == 2) break;
    if (!argument.empty() && argument[0] == '/') continue;
    ed.dos.ParseFileName(argument, parsed.names[n], TypedSpelling::Keep);
    parsed.given[n] = parsed.names[n].name[0] != ' ';
    ++n;
  }
  return parsed;
}

enum class Search : uint8_t { Found, Missing, DeviceError };

// looks for the slot's file, the slot being the one a device error names
Search SearchSlot(Editor& ed, FileSlot& slot) {
  ActivateFile(ed, slot.fcb);
  DirectoryEntry entry;
  const DosResult r = ed.dos.SearchFirst(slot.fcb, entry);
  if (RequestGivenUp(ed) || r == DosResult::DeviceError) return Search::DeviceError;
  return r == DosResult::Ok ? Search::Found : Search::Missing;
}

bool RedirectSwitch(const Editor& ed) {
  const std::string tail = ed.dos.CommandTail();
  const auto slash = tail.find('/');
  return slash != std::string::npos && slash + 1 < tail.size() &&
         (tail[slash + 1] == 'R' || tail[slash + 1] == 'r');
}

// a name that is a directory, a FIFO or a device, or an input past the
// 32-bit positions, ends the run before anything is created
bool UsableName(Editor& ed, const FileSlot& slot) {
  switch (ExamineNamedFile(ed, slot.fcb)) {
    case NamedFile::Usable: return true;
    case NamedFile::TooLarge: Fatal(ed, kTooLarge); return false;
    case NamedFile::NotAFile:
    case NamedFile::DeviceError: Fatal(ed, kAccessError); return false;
  }
  return true;
}

// steps 10 and 11 of the start: the input and the output named; false after
// a fatal message
bool CheckFiles(Editor& ed, const ParsedNames& parsed) {
  FilesState& f = ed.files;
  FileSlot& in = f.Input();
  FileSlot& out = f.Output();
  if (!parsed.given[0]) {
    in.Set(FileSlot::Assigned | FileSlot::NewFile);
    return true;
  }
  if (HasExtensionTmp(in.fcb)) {
    Fatal(ed, kNoTmp);
    return false;
  }
  switch (SearchSlot(ed, in)) {
    case Search::DeviceError: Fatal(ed, kAccessError); return false;
    case Search::Missing:
      if (!UsableName(ed, in)) return false;
      // a new file is saved under its own name; an output name is dropped
      in.Set(FileSlot::NewFile);
      out.fcb = in.fcb;
      out.Set(FileSlot::Assigned);
      return true;
    case Search::Found:
      if (!UsableName(ed, in)) return false;
      break;
  }
  if (!parsed.given[1]) {
    out.fcb = in.fcb;
    out.Set(FileSlot::Assigned | FileSlot::InterimOutput);
    return true;
  }
  if (SameName(in.fcb, out.fcb)) {
    out.Set(FileSlot::InterimOutput);
    return true;
  }
  if (HasExtensionTmp(out.fcb)) {
    Fatal(ed, kNoTmp);
    return false;
  }
  switch (SearchSlot(ed, out)) {
    case Search::DeviceError: Fatal(ed, kAccessError); return false;
    case Search::Found: Fatal(ed, kOutputExists); return false;
    case Search::Missing: return UsableName(ed, out);
  }
  return true;
}

// the files of the session: the input opened and locked (before any
// NAME.TMP is judged), the output created. The output goes to NAME.TMP and
// replaces the input at END (an old BAK is replaced only then); a NAME.TMP
// left by an earlier run is kept first. A file the user may not write is
// read only, one in a directory the user may not write is edited in place,
// and a file another session edits is read only and nothing is made.
bool OpenFiles(Editor& ed) {
  FilesState& f = ed.files;
  const bool interim = f.Output().Has(FileSlot::InterimOutput);
  if (interim) ApplyInputAccess(ed);
  // a read-only input is opened when it is read
  if (ed.profile.ReadOnly()) return true;
  if (!f.Input().Has(FileSlot::NewFile)) {
    const bool in_place = ed.profile.FileOption(file_option::kEditInPlace);
    if (!(in_place ? OpenSlotInPlace(ed, SlotId::Input) : OpenSlot(ed, SlotId::Input))) {
      return false;
    }
    if (!LockEditedFile(ed, SlotId::Input)) {
      // read only now: read between segments like any read-only input
      f.Input().Clear(FileSlot::KeptOpen);
      CloseSlot(ed, SlotId::Input);
      return true;
    }
    if (interim) UseInterimName(ed);
    if (in_place) return true;
    if (interim) {
      const std::string kept = KeepForeignInterim(ed);
      if (!kept.empty()) ed.console.WriteStandardOutput(kept.c_str());
    }
  }
  if (!CreateSlot(ed, SlotId::Output)) return false;
  if (f.Input().Has(FileSlot::NewFile)) LockEditedFile(ed, SlotId::Output);
  CloseSlot(ed, SlotId::Output);
  return true;
}

}  // namespace

const char* SignOnText() { return "Scrivon Full-Screen Text Editor\r\nVersion 1.11\r\n"; }

void ReadDosVersionAndEnvironment(Editor& ed) {
  const uint16_t version = ed.process.DosVersion();
  // DOS 1.x has no environment and no directories
  if ((version & 0xFF) < 2) return;
  ed.files.DosVersion = version;
  auto edit = ed.process.environment.find("EDIT");
  if (edit == ed.process.environment.end()) return;
  // pairs of a setting letter and a drive letter, one ";" allowed after a
  // pair; only T (the table drive) means anything
  const std::string& value = edit->second;
  size_t i = 0;
  while (i + 1 < value.size()) {
    const char setting = ToUpperCase(value[i]);
    const char drive = ToUpperCase(value[i + 1]);
    i += 2;
    if (drive >= 'A' && drive <= 'Z' && setting == 'T')
      ed.files.TableDrive = static_cast<uint8_t>(drive - 'A' + 1);
    if (i < value.size() && value[i] == ';') ++i;
  }
}

void FirstVisitStartUp(Editor& ed) {
  FilesState& f = ed.files;
  ed.options.OptionsEntry = 1;
  ChooseLineEnds(ed, ed.process.Env("SCRIVON_EOL"));
  ChooseCharsets(ed, ed.process.Env("SCRIVON_CHARSET"));
  ed.files.DriveCount = ed.dos.SelectDrive(ed.dos.CurrentDrive());
  for (int i = 0; i < kDataMacroCount; ++i) std::memset(ed.profile.Macro(i), 0, kDataMacroSize);
  AssignOptionScreenKeys(ed);
  AllocateTextBuffer(ed);
  LoadPrinterTable(ed);
  if (BufferMemory(ed) < kMinimumBufferBytes) {
    Fatal(ed, kNoMemory);
    return;
  }
  ParsedNames parsed = ParseCommandLineNames(ed);
  for (int i = 0; i < 2; ++i) {
    if (!parsed.given[i]) continue;
    if (HasWildcard(parsed.names[i])) {
      Fatal(ed, kNotUnique);
      return;
    }
    FileSlot& slot = i == 0 ? f.Input() : f.Output();
    slot.fcb = parsed.names[i];
    slot.Set(FileSlot::Assigned);
  }
  if (!parsed.given[0] && !parsed.given[1]) return;
  if (RedirectSwitch(ed)) ed.ui.RedirectedKeys = 1;
  ed.console.WriteStandardOutput(SignOnText());
  if (!CheckFiles(ed, parsed)) return;
  std::copy_n(DefaultTabFill().begin(), 254, ed.profile.TabFillTable().begin());
  BuildDefaultProfileName(ed);
  ReadProfile(ed);
  ed.profile.SetFileOption(file_option::kReCycle, false);
  ed.profile.SetFileOption(file_option::kReadOnly, false);
  ed.profile.SetFileOption(file_option::kReadInput, true);
  if (!f.Output().Has(FileSlot::InterimOutput)) {
    ed.profile.SetFileOption(file_option::kEditInPlace, false);
  }
  if (!OpenFiles(ed)) {
    Fatal(ed, kAccessError);
    return;
  }
  ed.session.edit_mode = EditMode::Text;
  RequestGivenUp(ed);
  SetUpDisplay(ed);
}

}  // namespace scrivon
