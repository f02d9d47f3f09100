/*
 * Finds the program's binary and runs it through the shell, with its keys, output and last screen
 * in files of a temporary directory. The key file is written first, std::system waits for the run
 * to end, and the results are read back before the directory is removed on return.
 */
#include "harness/real_binary.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "harness/harness.h"

namespace scrivon::testing {

std::string ScrivonBinary() {
  std::string binary;
  if (const char* set = std::getenv("SCRIVON_BINARY")) {
    binary = set;
  } else {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A test at build/tests/x looks for build/scrivon.
    if (!ec) binary = (self.parent_path().parent_path() / "scrivon").string();
  }
  if (binary.empty() || access(binary.c_str(), X_OK) != 0) return {};
  // the runs start in directories of their own
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(binary, ec);
  return ec ? std::string() : absolute.string();
}

BinaryRun RunBinary(const std::string& dir, const std::vector<std::string>& arguments,
                    const std::string& keys, const std::string& prefix) {
  BinaryRun run;
  const std::string binary = ScrivonBinary();
  if (binary.empty()) {
    run.skipped = "no scrivon binary";
    return run;
  }
  TempDir logs;
  // whoever the run is made as writes its screen and output here
  chmod(logs.path().c_str(), 0777);
  WriteHostFile(logs.Path("keys"), keys);
  const std::string dump = logs.Path("screen.txt");
  // The single quotes keep the shell from expanding a pattern such as *.dat. env -i comes after
  // the prefix, so it also clears what a change of user sets.
  std::string command = "cd '" + dir + "' && " + prefix +
                        "env -i TERM=dumb SCRIVON_BELL=off SCRIVON_EOL=crlf SCRIVON_SCREEN_DUMP='" +
                        dump + "' '" + binary + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " /R <'" + logs.Path("keys") + "' >'" + logs.Path("out.log") + "' 2>&1";
  const int status = std::system(command.c_str());
  run.ran = true;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadHostFile(logs.Path("out.log"));
  std::istringstream screen(ReadHostFile(dump));
  // Each pass overwrites row25, so the 25th line is what remains; without a dump it stays empty.
  for (int i = 0; i < 25 && std::getline(screen, run.row25); ++i) {
  }
  return run;
}

}  // namespace scrivon::testing
