// Runs the real program on its own thread against the virtual console and a
// temporary drive directory. A test writes files, starts the program with
// arguments, types a key script, and reads the screen, tones and files at
// the moment the program waits for the next key.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/editor.h"
#include "core/program.h"
#include "platform/fault_plan.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"

namespace scrivon::testing {

// a fresh directory under /tmp, removed with everything in it at the end
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);
bool HostFileExists(const std::string& path);

class Session final : public ProgramHooks {
 public:
  // drive C: is the temporary directory, which is also the start directory
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // set-up before Start ---------------------------------------------------
  void SetEnv(const std::string& name, const std::string& value);
  void UnsetEnv(const std::string& name);
  void WriteFile(const std::string& name, const std::string& bytes);
  // bytes of DOS standard input (for /R); its end follows them
  void StandardInput(const std::string& bytes);
  // host faults from the very start of the run (before start-up opens a
  // file)
  void Faults(const FaultPlan& plan) { faults_ = plan; }
  VirtualConsole& console() { return console_; }

  // runs the program with these arguments and waits until it waits for a
  // key (or ends)
  void Start(std::vector<std::string> arguments = {});
  // types a key script ("abc<Enter><F2>") and waits until the program waits
  // again; false if the script does not parse
  void Keys(const std::string& script);
  // a bracketed paste of this UTF-8 text, as a terminal sends it, and waits
  // until the program waits again
  void Paste(const std::string& text);
  // the terminal takes this size, after the keys typed so far, and the
  // program waits again (below 80 x 24 it waits for a larger size)
  void Resize(int rows, int columns);
  // the program has ended (no more keys are read)
  bool Finished();
  // waits for the end of the program (after giving it no more keys) and
  // returns its exit status
  int Finish();

  // reading ---------------------------------------------------------------
  // a row (from 1) as its code page 437 bytes, as many as the screen has
  // columns (80 unless the test sized the console)
  std::string Row(int row) const;
  // row text with trailing blanks removed
  std::string RowTrimmed(int row) const;
  // the text columns of a row (the prefix area left out), trailing blanks
  // removed
  std::string Shown(int row) const;
  // the text in the buffer, line feeds and all (valid while the program
  // waits for a key)
  std::string Text();
  // the columns from..to (1-based, inclusive) of a row
  std::string Cells(int row, int from, int to) const;
  uint8_t Attr(int row, int column) const;
  // 1-based cursor, or nullopt when hidden
  std::optional<std::pair<int, int>> Cursor() const;
  std::vector<ToneRecord> Tones();
  std::string StandardOutput() { return console_.StandardOutput(); }
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  const std::string& dir() const { return dir_.path(); }
  // the whole screen in the dump format, for failure messages
  std::string Screen() const { return ScreenDump(console_); }
  // the running editor's state (valid while the program waits for a key)
  Editor& editor() { return *editor_; }

 private:
  void OnStart(Editor& ed) override;
  void WaitIdle();

  TempDir dir_;
  VirtualConsole console_;
  ProcessContext process_;
  std::thread thread_;
  Editor* editor_ = nullptr;
  std::optional<FaultPlan> faults_;
  int exit_status_ = -1;
  bool started_ = false;
  bool joined_ = false;
};

}  // namespace scrivon::testing
