// The command-line parsers over any text: the word splitter with each kind
// of delimiter, the verb look-up by abbreviation in the command and
// line-command tables, counts, decimal numbers and file names.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commands/command_parse.h"
#include "commands/line_commands.h"
#include "core/command_table.h"
#include "files/file_slot.h"
#include "fuzz/fuzz_support.h"
#include "platform/letter_case.h"
#include "screen/screen_driver.h"

using namespace scrivon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static fuzz::FuzzEditor* env = [] {
    auto* e = new fuzz::FuzzEditor;
    SetUpDisplay(e->ed());
    return e;
  }();
  Editor& ed = env->ed();
  ed.screen.BottomLineFlags = 0;
  env->console.TakeTones();

  const uint8_t mode = data[0];
  const uint8_t delimiter = mode == 0 ? kUnsetDelimiter : mode == 1 ? kBlankDelimiter : mode;
  // the splitter works in place, as on the command line's own bytes
  std::vector<uint8_t> text(data + 1, data + size);
  text.push_back(0);
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(text.size() - 1, 65535));
  ParamList list;
  SplitWords(text.data(), length, delimiter, list);
  if (list.count > kMaxWords) __builtin_trap();
  const uint8_t* begin = text.data();
  const uint8_t* end = text.data() + text.size();
  for (int i = 1; i <= list.count; ++i) {
    const Word& word = list[i];
    if (word.start < begin || word.start + word.length > end) __builtin_trap();
    std::vector<uint8_t> upper(word.start, word.start + word.length);
    UpperCaseRange(upper.data(), static_cast<int>(upper.size()));
    const std::string_view verb(reinterpret_cast<const char*>(upper.data()), upper.size());
    if (const CommandRow* row = LookupVerb(CommandTable(), verb, kCommandClass)) {
      if (row->name.substr(0, verb.size()) != verb) __builtin_trap();
    }
    LookupVerb(LineCommandTable(), verb, kLineCommandClass);
    if (const auto count = ParseCount(ed, word)) {
      if (count->all() && count->value != 0) {
        // "*" carries no digits
      }
    }
    ed.screen.BottomLineFlags = 0;
    ParseDecimal(word);
    FileSlot slot;
    ParseFileName(ed, word, slot);
    ed.screen.BottomLineFlags = 0;
  }
  return 0;
}
