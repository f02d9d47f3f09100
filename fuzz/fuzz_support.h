// What the fuzz targets share: a scratch directory that is drive C: and the
// start directory, and an editor over the virtual console on it. Key reads
// find no keys (the read throws KeysRanOut), so a dialog ends the call that
// opened it instead of waiting.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "files/file_slot.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"

namespace scrivon::fuzz {

// one scratch directory for the whole run, removed at exit
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivon-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, const uint8_t* data, size_t size) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void Write(std::string_view name, std::string_view bytes) const {
    Write(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

 private:
  std::string path_;
};

inline const ScratchDirectory& Scratch() {
  static const ScratchDirectory directory;
  return directory;
}

// the process a run sees: the scratch directory as C:, printers that go
// nowhere, no bell
inline ProcessContext FuzzProcess() {
  ProcessContext process;
  process.start_directory = Scratch().path();
  process.environment["SCRIVON_BELL"] = "off";
  for (const char* unit : {"SCRIVON_LPT1", "SCRIVON_LPT2", "SCRIVON_LPT3"})
    process.environment[unit] = "/dev/null";
  return process;
}

// a fresh editor for one input
struct FuzzEditor {
  ProcessContext process = FuzzProcess();
  VirtualConsole console;
  Dos dos{process};
  PrinterPorts printers{process};
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(console, dos, printers, process);

  FuzzEditor() { console.EndOfKeys(); }
  Editor& ed() { return *editor; }
};

// INPUT names in.txt, open, and OUTPUT out.txt, created and closed as
// between segments
inline void OpenInputAndOutput(FuzzEditor& env) {
  Editor& ed = env.ed();
  FileSlot& in = ed.files.Input();
  env.dos.ParseFileName("IN.TXT", in.fcb);
  in.flags = FileSlot::Assigned;
  FileSlot& out = ed.files.Output();
  env.dos.ParseFileName("OUT.TXT", out.fcb);
  out.flags = FileSlot::Assigned;
  if (!OpenSlot(ed, SlotId::Input) || !CreateSlot(ed, SlotId::Output)) __builtin_trap();
  CloseSlot(ed, SlotId::Output);
}

}  // namespace scrivon::fuzz
