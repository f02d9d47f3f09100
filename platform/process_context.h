// What the operating system hands the program: its arguments, environment,
// start directory, and the emulated DOS version and memory size.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace scrivon {

struct ProcessContext {
  std::vector<std::string> arguments;  // after the program name
  std::map<std::string, std::string> environment;
  std::string start_directory;  // absolute host path
  bool has_terminal = false;    // a controlling terminal exists

  // the environment variable's value, or empty when unset
  std::string Env(const std::string& name) const;
  bool HasEnv(const std::string& name) const { return environment.count(name) != 0; }

  // DOS version as major (low byte) and minor (high byte): 2.11, or 1.x when
  // SCRIVON_DOS=1 asks for it
  uint16_t DosVersion() const;
  // memory in KB above the program; SCRIVON_MEMORY_KB emulates less
  unsigned MemoryKb() const;
  // the command tail: the arguments joined by blanks
  std::string CommandTail() const;

  // the current process's context
  static ProcessContext FromHost(int argc, char** argv);
};

}  // namespace scrivon
