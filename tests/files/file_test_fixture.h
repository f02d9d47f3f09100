// An editor over the virtual console whose drives are real temporary
// directories: C: (the start directory) and B:. Helpers name slots, fill
// and read the text buffer, and read row 25.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "core/editor.h"
#include "files/file_slot.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "text/text_buffer.h"

namespace scrivon::testing {

class FileTest : public ::testing::Test {
 protected:
  // keys are pushed before the calls that wait for them; a wait for a key
  // that is not there ends the test at once, unless `keys_may_follow`
  explicit FileTest(bool keys_may_follow = false) {
    ed_.files.DosVersion = 0x0B02;
    SetUpTextBuffer(ed_.text.buffer, kMaxBufferSize, 4);
    // the DOS format (CR LF and one end mark), unless a test chooses another
    ChooseLineEnds(ed_, "crlf");
    if (!keys_may_follow) console_.EndOfKeys();
  }

  Editor& ed() { return ed_; }
  TextBuffer& buffer() { return ed_.text.buffer; }
  FileSlot& Slot(SlotId id) { return ed_.files.Slot(id); }

  std::string CPath(const std::string& name) const { return dirs_.c + "/" + name; }
  std::string BPath(const std::string& name) const { return dirs_.b + "/" + name; }

  // the slot names the file and is Assigned
  void Name(SlotId id, std::string_view name) {
    FileSlot& slot = Slot(id);
    slot = FileSlot{};
    dos_.ParseFileName(name, slot.fcb);
    slot.flags = FileSlot::Assigned;
  }

  void SetText(std::string_view content) {
    TextBuffer& buf = buffer();
    ASSERT_LE(content.size(), buf.size);
    LoadText(buf, content);
  }

  std::string Text() const {
    const TextBuffer& buf = ed_.text.buffer;
    return std::string(buf.View().begin(), buf.View().end());
  }

  // row 1..25 as its bytes, trailing blanks removed
  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c)
      out.push_back(static_cast<char>(console_.At(row - 1, c).character));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }
  uint8_t Attr(int row, int column) const { return console_.At(row - 1, column - 1).attribute; }

  void PushKeys(std::string_view script) { console_.PushKeys(*ParseKeyScript(script)); }

  // runs `call` on a thread of its own until it waits for a key, hands the
  // moment to `look`, then gives it one key and waits for its end (needs
  // keys_may_follow)
  template <class Call, class Look>
  void AtKeyWait(Call call, Look look) {
    std::thread program([&] { call(); });
    ASSERT_TRUE(console_.WaitUntilIdle(5000));
    look();
    PushKeys("x");
    program.join();
  }

  struct Dirs {
    TempDir tmp;
    std::string c = tmp.path() + "/c";
    std::string b = tmp.path() + "/b";
    Dirs() {
      std::filesystem::create_directory(c);
      std::filesystem::create_directory(b);
    }
  };
  static ProcessContext MakeProcess(const Dirs& dirs) {
    ProcessContext process;
    process.start_directory = dirs.c;
    process.environment["SCRIVON_DRIVES"] = "B=" + dirs.b + ";C=" + dirs.c;
    return process;
  }

  Dirs dirs_;
  ProcessContext process_ = MakeProcess(dirs_);
  VirtualConsole console_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_{console_, dos_, printers_, process_};
};

}  // namespace scrivon::testing
