#include "core/startup.h"

#include <cctype>
#include <string>

#include "core/editor.h"
#include "platform/process_context.h"

namespace scrivon {

const char* SignOnText() {
  return "Scrivon Full-Screen Text Editor\r\nVersion 1.11\r\n";
}

void ReadDosVersionAndEnvironment(Editor& ed) {
  const uint16_t version = ed.process.DosVersion();
  // DOS 1.x has no environment and no directories
  if ((version & 0xFF) < 2) return;
  ed.state.DosVersion = version;
  auto edit = ed.process.environment.find("EDIT");
  if (edit == ed.process.environment.end()) return;
  // pairs of a setting letter and a drive letter, one ";" allowed after a
  // pair; only T (the table drive) means anything
  const std::string& value = edit->second;
  size_t i = 0;
  while (i + 1 < value.size()) {
    const char setting = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i])));
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i + 1])));
    i += 2;
    if (drive >= 'A' && drive <= 'Z' && setting == 'T')
      ed.state.TableDrive = static_cast<uint8_t>(drive - 'A' + 1);
    if (i < value.size() && value[i] == ';') ++i;
  }
}

}  // namespace scrivon
