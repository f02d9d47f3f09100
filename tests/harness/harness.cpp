/*
 * Runs the program on a second thread and steps it from the test's thread through the virtual
 * console. Start launches it, and each later step pushes input and then blocks in WaitIdle until
 * the program wants a key again, so that the screen cells and the editor's buffer hold still for
 * the reading methods. Environment and arguments go into process_ before the thread starts,
 * because the program works on that same object. Finish or the destructor ends the keys and joins
 * the thread.
 */
#include "harness/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program.h"
#include "platform/pc_keys.h"

namespace scrivon::testing {
namespace {

// generous: the sanitizer build on a busy machine is slow, and a test that
// hangs is a failure either way
constexpr int kIdleTimeoutMs = 30000;

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivon-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Entries cannot be removed from a directory without owner write and search permission, so these
  // are put back first. Errors land in ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, the same as an empty file; HostFileExists
// tells them apart.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool HostFileExists(const std::string& path) { return std::filesystem::exists(path); }

Session::Session() {
  process_.start_directory = dir_.path();
  process_.has_terminal = false;
  // a test sees only what it sets
  process_.environment["SCRIVON_BELL"] = "off";
  // the DOS format of line ends, unless a test chooses another
  process_.environment["SCRIVON_EOL"] = "crlf";
}

Session::~Session() {
  // Destroying a joinable thread terminates the process, so a test that never called Finish is
  // joined here.
  if (started_ && !joined_) {
    console_.EndOfKeys();
    thread_.join();
  }
}

void Session::SetEnv(const std::string& name, const std::string& value) {
  process_.environment[name] = value;
}

void Session::UnsetEnv(const std::string& name) { process_.environment.erase(name); }

void Session::WriteFile(const std::string& name, const std::string& bytes) {
  WriteHostFile(dir_.Path(name), bytes);
}

void Session::StandardInput(const std::string& bytes) {
  console_.PushStandardInput(bytes);
  console_.CloseStandardInput();
}

// RunProgram reaches this through the hooks pointer that Start passes. Until then editor_ is null
// and the fault plan waits in faults_ for an editor to take it.
void Session::OnStart(Editor& ed) {
  editor_ = &ed;
  if (faults_) ed.dos.SetFaultPlan(*faults_);
}

void Session::Start(std::vector<std::string> arguments) {
  process_.arguments = std::move(arguments);
  // the display the setting asks for, as the headless back end takes it
  console_.UseDisplaySetting(process_.Env("SCRIVON_DISPLAY"));
  started_ = true;
  thread_ = std::thread([this] {
    // Finish reads the status only after the join, so the two threads need no lock for it.
    exit_status_ = RunProgram(process_, console_, this);
    console_.MarkFinished();
  });
  WaitIdle();
}

void Session::WaitIdle() {
  if (!console_.WaitUntilIdle(kIdleTimeoutMs))
    ADD_FAILURE() << "the program did not come to wait for a key in time\n" << Screen();
}

void Session::Resize(int rows, int columns) {
  console_.PushResize(rows, columns);
  WaitIdle();
}

void Session::Keys(const std::string& script) {
  auto keys = ParseKeyScript(script);
  if (!keys) {
    ADD_FAILURE() << "bad key script: " << script;
    return;
  }
  if (console_.Finished()) {
    ADD_FAILURE() << "keys after the program ended: " << script;
    return;
  }
  console_.PushKeys(*keys);
  WaitIdle();
}

void Session::Paste(const std::string& text) {
  if (console_.Finished()) {
    ADD_FAILURE() << "a paste after the program ended";
    return;
  }
  console_.PushPaste(text);
  WaitIdle();
}

bool Session::Finished() { return console_.Finished(); }

int Session::Finish() {
  if (!started_) return -1;
  if (!joined_) {
    console_.EndOfKeys();
    thread_.join();
    joined_ = true;
  }
  return exit_status_;
}

std::string Session::Row(int row) const {
  std::string out;
  for (int c = 0; c < console_.Columns(); ++c)
    out += static_cast<char>(console_.At(console_.ShownRow(row - 1), c).character);
  return out;
}

std::string Session::RowTrimmed(int row) const {
  std::string out = Row(row);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return out;
}

std::string Session::Shown(int row) const {
  const std::string r = RowTrimmed(row);
  // Trimming can leave fewer than 8 characters, where substr(8) would throw.
  return r.size() > 8 ? r.substr(8) : "";
}

std::string Session::Text() {
  const TextBuffer& buf = editor().text.buffer;
  return {reinterpret_cast<const char*>(buf.Data()), buf.text_end};
}

std::string Session::Cells(int row, int from, int to) const {
  // Both ends count: columns 42 to 78 become substr(41, 37).
  return Row(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

uint8_t Session::Attr(int row, int column) const {
  return console_.At(console_.ShownRow(row - 1), column - 1).attribute;
}

std::optional<std::pair<int, int>> Session::Cursor() const {
  if (console_.CursorHidden()) return std::nullopt;
  int row = console_.CursorRow();
  // Undoes ShownRow for the last row: a cursor on the console row shown there is reported as row
  // 25 of a 25-row screen.
  if (row == console_.ShownRow(console_.Rows() - 1)) row = console_.Rows() - 1;
  return std::make_pair(row + 1, console_.CursorColumn() + 1);
}

std::vector<ToneRecord> Session::Tones() { return console_.TakeTones(); }

std::string Session::ReadFile(const std::string& name) const {
  return ReadHostFile(dir_.Path(name));
}

bool Session::FileExists(const std::string& name) const { return HostFileExists(dir_.Path(name)); }

}  // namespace scrivon::testing
