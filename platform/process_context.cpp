/*
 * Gathers the program's surroundings into one object at start-up and answers later questions from
 * that copy, so changes to the real environment afterwards are not seen.
 */
#include "platform/process_context.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

// POSIX leaves declaring it to the program; glibc declares it as well
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace scrivon {

std::string ProcessContext::Env(const std::string& name) const {
  auto it = environment.find(name);
  return it == environment.end() ? std::string() : it->second;
}

uint16_t ProcessContext::DosVersion() const {
  if (Env("SCRIVON_DOS") == "1") return 0x0001;
  // The major number is in the low byte: 2.11 is 0x0B02.
  return static_cast<uint16_t>(2 | (11 << 8));
}

unsigned ProcessContext::MemoryKb() const {
  const std::string kb = Env("SCRIVON_MEMORY_KB");
  if (!kb.empty()) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(kb.c_str(), &end, 10);
    // The whole text must be a number below 100000; "256k" stops at the 'k' and gives the default
    // of 512.
    if (end && *end == '\0' && value < 100000) return static_cast<unsigned>(value);
  }
  return 512;
}

std::string ProcessContext::CommandTail() const {
  std::string tail;
  for (const auto& a : arguments) {
    tail += ' ';
    tail += a;
  }
  // Each argument brings a leading blank, so "a" and "b" give " a b", and no arguments give an
  // empty tail.
  return tail;
}

ProcessContext ProcessContext::FromHost(int argc, char** argv) {
  ProcessContext context;
  for (int i = 1; i < argc; ++i) context.arguments.emplace_back(argv[i]);
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    // Splitting at the first '=' keeps later ones in the value.
    if (eq != std::string::npos) context.environment[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) context.start_directory = cwd;
  // Opening succeeds only with a controlling terminal; the descriptor serves no other purpose.
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd >= 0) {
    context.has_terminal = true;
    close(fd);
  }
  return context;
}

}  // namespace scrivon
