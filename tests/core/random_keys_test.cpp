// Random keys, line commands, commands, typed UTF-8 characters, pastes and
// UNDO/REDO against small files with lines wider than a row, lines longer
// than a text line (read as pieces), LF and CR LF ends mixed and a last line
// that may have no end (plain or UTF-8), through the real main loop. Whatever the keys did, every
// line the text area shows when END is pressed is in the saved file, in
// order, as a run of consecutive lines; and after every key the window shows
// what the text holds (each unchanged row its own bytes, the rows one after
// another).
//
// A few seconds of sequences run with the tests. More by hand:
//   SCRIVON_RANDOM_SEQUENCES=5000 SCRIVON_RANDOM_SEED=7
//     core_tests --gtest_filter='RandomKeys.*'
// A failure names its seed and sequence, and the keys it typed;
// SCRIVON_RANDOM_FIRST=n with SCRIVON_RANDOM_SEQUENCES=1 runs that one again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/utf8_reading_model.h"
#include "harness/harness.h"
#include "platform/virtual_console.h"
#include "state/session_state.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == 0) return fallback;
  return std::strtoul(value, nullptr, 10);
}

using Random = std::mt19937;

int Pick(Random& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

// characters of a UTF-8 text: glyphs of code page 437 (some of which side
// by side spell another character), and characters kept as their bytes
constexpr const char* kUtf8Characters[] = {"é", "ü", "─", "┐", "║",  "░", "α", "Γ",
                                           "±", "€", "—", "“", "日", "😀", "Д", "☺"};

std::string Utf8Character(Random& rng) {
  return kUtf8Characters[Pick(rng, std::size(kUtf8Characters))];
}

// a few short lines, empty lines, lines whose tabs widen them past 254
// columns (some past two rows) and lines of more than 254 bytes, each ended
// LF or CR LF, the last perhaps not at all; with `utf8`, lines of UTF-8
// characters too
std::string RandomFile(Random& rng, int lines, bool utf8) {
  std::string out;
  const bool mixed = Pick(rng, 2) == 0;
  for (int i = 0; i < lines; ++i) {
    std::string line;
    switch (Pick(rng, utf8 ? 7 : 6)) {
      case 0: break;
      case 6:
        line = "u" + std::to_string(i) + " ";
        for (int k = Pick(rng, 40); k > 0; --k)
          line += Pick(rng, 3) == 0 ? " " : Utf8Character(rng);
        break;
      case 5: {
        // words past the text's line length: the line is read in pieces
        line = "long" + std::to_string(i);
        const size_t length = 255 + static_cast<size_t>(Pick(rng, 500));
        while (line.size() < length) line += Pick(rng, 5) == 0 ? ' ' : 'a' + Pick(rng, 26);
        break;
      }
      case 1:
      case 2: line = "line " + std::to_string(i) + std::string(Pick(rng, 30), 'a' + i % 26); break;
      case 3: {
        // tabs first, then letters: 250 bytes shown on two or three rows
        const int tabs = 1 + Pick(rng, 40);
        line = std::string(tabs, '\t');
        line += "w" + std::to_string(i);
        while (line.size() < 250) line.push_back('a' + static_cast<char>(line.size() % 26));
        break;
      }
      default: {
        // letters with tabs among them
        while (line.size() < 120 + static_cast<size_t>(Pick(rng, 130))) {
          line.push_back(Pick(rng, 6) == 0 ? '\t' : static_cast<char>('A' + Pick(rng, 26)));
        }
        break;
      }
    }
    out += line;
    if (i + 1 < lines || Pick(rng, 3) != 0) out += mixed && Pick(rng, 2) == 0 ? "\r\n" : "\n";
  }
  return out;
}

// a line command typed into the prefix field, ended by Enter or Down
std::string LineCommandAction(Random& rng) {
  static const char* const kLineCommands[] = {"d", "d2", "dd", "c",  "cc", "m", "mm",
                                              "a", "b",  "g",  "gg", "t",  "u", "l",
                                              "j", "f",  "cr", "e",  "z",  "k", "d*"};
  return std::string(kLineCommands[Pick(rng, std::size(kLineCommands))]) +
         (Pick(rng, 2) == 0 ? "<Enter>" : "<Down>");
}

// what a paste action holds after this mark: pasted, not typed
constexpr std::string_view kPasteMark = "paste:";

// a bracketed paste: a word or two, UTF-8 characters, perhaps line ends
std::string RandomPaste(Random& rng) {
  std::string text;
  for (int k = 1 + Pick(rng, 12); k > 0; --k) {
    switch (Pick(rng, 5)) {
      case 0: text += "\n"; break;
      case 1: text += Utf8Character(rng); break;
      case 2: text += " "; break;
      default: text += static_cast<char>('a' + Pick(rng, 26)); break;
    }
  }
  return std::string(kPasteMark) + text;
}

// one action: a key, a few typed characters, a line command or a command
std::string RandomAction(Random& rng) {
  static const char* const kMoves[] = {
      "<Up>",    "<Down>", "<Left>",  "<Right>",  "<Home>",    "<PgUp>",  "<PgDn>",   "<C-Home>",
      "<C-End>", "<Tab>",  "<S-Tab>", "<C-Left>", "<C-Right>", "<Enter>", "<C-PgUp>", "<C-PgDn>"};
  // <x1a> is Ctrl-Z: UNDO
  static const char* const kEdits[] = {"<Del>", "<BS>", "<Ins>", "<End>", "<Esc>", "<x1a>"};
  static const char* const kCommands[] = {
      "top",    "bottom", "down 3",     "up 2",        "down 1", "right 40",  "left 40",
      "column", "sd /w/", "cd /a/Q/ *", "cd /\t/ / 2", "lineno", "su /line/", "put 3",
      "get",    "next 2", "undo",       "redo",        "undo 3", "redo *",    "undo *"};
  switch (Pick(rng, 15)) {
    case 0:
    case 1:
    case 2: return kMoves[Pick(rng, std::size(kMoves))];
    case 3: return kEdits[Pick(rng, std::size(kEdits))];
    case 4:
    case 5: {
      std::string typed;
      const int n = 1 + Pick(rng, 6);
      for (int i = 0; i < n; ++i) typed.push_back(Pick(rng, 8) == 0 ? ' ' : 'a' + Pick(rng, 26));
      return typed;
    }
    case 6: return "<F5>";      // INSERT
    case 7: return "<F6>";      // DELETE
    case 8: return "<F7>";      // SPLIT
    case 9: return "<F1><F6>";  // UNDELE (the key set goes back to 0 after it)
    case 10: return "<F3>" + LineCommandAction(rng);
    case 11: return Utf8Character(rng) + Utf8Character(rng);
    case 12: return RandomPaste(rng);
    // a change taken back, and perhaps made again
    case 13: return Pick(rng, 2) == 0 ? "<x1a>" : "<F2>redo<Enter>";
    default: return std::string("<F2>") + kCommands[Pick(rng, std::size(kCommands))] + "<Enter>";
  }
}

// a record's characters as they will be stored: tab fill dropped, a NUL as a
// blank, the first part of a cut line to its last column
std::string RecordChars(const LineRecord& line) {
  std::string out;
  const int end = IsCutRecord(line) ? kLineColumns : line.FieldBytes();
  for (int i = 0; i < end; ++i) {
    const uint8_t b = line.data[i];
    if (b == kLineFeed) break;
    if (b == kTabFill) continue;
    out.push_back(b == 0 ? ' ' : static_cast<char>(b));
  }
  return out;
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// a window fault: a row whose unchanged record does not show the bytes at
// its position in the text, or rows that do not follow one another; empty
// when the window matches the text
std::string WindowFault(Editor& ed) {
  const TextBuffer& buf = ed.text.buffer;
  int expected = -1;
  for (ScreenRow r{1}; r <= (kScreenRows - 1); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (!IsTextLine(line)) continue;
    if (expected >= 0 && line->text_position != expected) {
      return "row " + std::to_string(r.value()) + " starts at " +
             std::to_string(line->text_position) + ", the row above ends at " +
             std::to_string(expected);
    }
    expected = line->text_position + line->stored_length;
    if (line->IsChanged()) continue;
    std::string stored;
    for (int i = line->text_position; i < expected && i < buf.text_end; ++i) {
      if (buf.At(i) != kLineFeed && !IsLineEndMark(buf.At(i))) {
        stored.push_back(static_cast<char>(buf.At(i)));
      }
    }
    if (stored != RecordChars(*line))
      return "row " + std::to_string(r.value()) + " shows other text";
  }
  return {};
}

// the lines the window shows: the rows of a line wider than a row joined,
// and the pieces of a long line. The first may be only the end of its line
// (its start above row 1), the last only the start of its line (its end
// below row 24).
struct ShownLines {
  std::vector<std::string> lines;
  bool first_is_tail = false;
  bool last_is_head = false;
};

ShownLines Shown(Editor& ed) {
  ShownLines shown;
  const TextBuffer& buf = ed.text.buffer;
  std::string pending;
  bool continuing = false;
  for (ScreenRow r{1}; r <= (kScreenRows - 1); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (!IsTextLine(line)) continue;
    // the first shown line starts inside its line: a row of a wide line, a
    // piece after a continued one, or the text's first line when the
    // output's last line goes on in it
    if (shown.lines.empty() && !continuing && !line->Has(RecordFlag::NewLine) &&
        (line->text_position == 0
             ? ed.text.continues_output
             : buf.At(line->text_position - 1) != kLineFeed ||
                   LineEndAt(buf.View(), LineStartOf(buf, TextPos(line->text_position - 1)),
                             line->text_position - 1)
                           .end == LineEnd::Continued)) {
      shown.first_is_tail = true;
    }
    pending = (continuing ? pending : std::string()) + RecordChars(*line);
    // the next piece goes on with a continued one
    continuing = ContinuesOnNextRow(*line) || line->end == LineEnd::Continued;
    if (continuing) continue;
    shown.lines.push_back(TrimEnd(pending));
  }
  if (continuing) {
    shown.lines.push_back(pending);
    shown.last_is_head = true;
  }
  return shown;
}

// the text bytes a UTF-8 file reads as: a character with a glyph from 0x80
// up is that byte, one of the text's table its table byte, any other keeps
// its bytes
std::string TextOfUtf8(const std::string& file, const CharTable& table) {
  std::string text;
  for (size_t i = 0; i < file.size();) {
    char32_t c = 0;
    const size_t length = static_cast<uint8_t>(file[i]) < 0x80 ? 0 : model::DecodeUtf8(file, i, c);
    if (length == 0) {
      text += file[i++];
      continue;
    }
    std::optional<uint8_t> high = Cp437HighByte(c);
    if (!high) high = table.ByteOf(c);
    text += high ? std::string(1, static_cast<char>(*high)) : file.substr(i, length);
    i += length;
  }
  return text;
}

std::vector<std::string> SavedLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(TrimEnd(line));
    at = end + 1;
  }
  return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// the shown lines are a run of consecutive saved lines
bool InOrder(const ShownLines& shown, const std::vector<std::string>& saved) {
  const size_t n = shown.lines.size();
  if (n == 0) return true;
  for (size_t at = 0; at + n <= saved.size(); ++at) {
    bool all = true;
    for (size_t i = 0; i < n && all; ++i) {
      const std::string& want = shown.lines[i];
      const std::string& got = saved[at + i];
      if (i == 0 && shown.first_is_tail) {
        all = EndsWith(got, TrimEnd(want));
      } else if (i + 1 == n && shown.last_is_head) {
        const std::string head = TrimEnd(want);
        all = got.compare(0, head.size(), head) == 0;
      } else {
        all = got == want;
      }
    }
    if (all) return true;
  }
  return false;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\t' ? std::string("\\t") : std::string(1, c);
  return out;
}

constexpr std::string_view kWaitsForAKey = "Press any key to continue.";

// a notice that waits for a key (the warning of a paste that split a line)
// lets function and cursor keys pass over it: it is answered with a
// character, as a user answers it. Empty, or the fault when it comes back.
std::string AnswerNotice(Session& s, std::string& typed) {
  for (int i = 0; i < 3; ++i) {
    if (s.Finished() || s.RowTrimmed(25).find(kWaitsForAKey) == std::string::npos) return {};
    typed += " ";
    s.Keys(" ");
  }
  return s.Finished() || s.RowTrimmed(25).find(kWaitsForAKey) == std::string::npos
             ? std::string()
             : "the notice came back after every answer";
}

// runs one sequence; false (with the failure added) when a shown line is
// not saved
bool RunSequence(unsigned long seed, unsigned long index) {
  Random rng(static_cast<Random::result_type>(seed * 1000003UL + index));
  // one sequence in three on a small buffer, with a file of several
  // segments: the window, GET, PUT and NEXT meet the free-space limit
  const bool small_buffer = Pick(rng, 3) == 0;
  // one in two a UTF-8 file (unless side by side its glyphs spell other
  // characters: then its bytes are the text)
  const bool utf8_file = Pick(rng, 2) == 0;
  const std::string content =
      RandomFile(rng, small_buffer ? 40 + Pick(rng, 160) : 1 + Pick(rng, 12), utf8_file);
  Session s;
  // mostly each line's own end, now and then LF throughout
  s.SetEnv("SCRIVON_EOL", Pick(rng, 4) == 0 ? "lf" : "auto");
  s.SetEnv("SCRIVON_CHARSET", utf8_file ? "utf8" : "cp437");
  if (small_buffer) s.SetEnv("SCRIVON_MEMORY_KB", Pick(rng, 2) == 0 ? "8" : "12");
  s.WriteFile("r.txt", content);
  s.Start({"r.txt"});
  const bool utf8 = s.editor().session.charset == Charset::Utf8;
  std::string typed;
  const int actions = 10 + Pick(rng, 50);
  for (int i = 0; i < actions && !s.Finished(); ++i) {
    std::string action = RandomAction(rng);
    // an empty text keeps the cursor on the command line: only commands and
    // INSERT there, never letters
    const bool on_command_line =
        s.editor().session.edit_mode == EditMode::Command || s.editor().text.buffer.text_end == 0;
    if (on_command_line && action.rfind("<F2>", 0) != 0) {
      action = "<F5>";
    }
    // letters in a prefix field are a line command: one of the list (not
    // PRINT, which waits for the printer)
    const bool paste = action.starts_with(kPasteMark);
    if (s.editor().session.edit_mode == EditMode::Line && (action[0] != '<' || paste)) {
      action = LineCommandAction(rng);
    } else if (paste && on_command_line) {
      action = "<F5>";
    }
    if (action.starts_with(kPasteMark)) {
      typed += "<paste " + action.substr(kPasteMark.size()) + ">";
      s.Paste(action.substr(kPasteMark.size()));
    } else {
      typed += action;
      s.Keys(action);
    }
    std::string fault = AnswerNotice(s, typed);
    // the window shows what the text holds, after every action
    if (fault.empty() && !s.Finished()) fault = WindowFault(s.editor());
    if (!fault.empty()) {
      ADD_FAILURE() << "seed " << seed << " sequence " << index << ": " << fault
                    << " after the keys\n"
                    << Printable(typed) << "\nfile:\n"
                    << Printable(content) << "screen:\n"
                    << s.Screen();
      return false;
    }
    // back to the first key set (UNDELE, or a key set changed by the keys)
    for (int k = 0; k < 4 && s.editor().ui.CurrentKeySet != 0 && !s.Finished(); ++k) {
      typed += "<F1>";
      s.Keys("<F1>");
    }
    // off the command line, so that typed letters are never a command
    if (!s.Finished() && s.editor().session.edit_mode == EditMode::Command) {
      typed += "<F2>";
      s.Keys("<F2>");
    }
  }
  // out of INPUT and line mode, onto the command line
  for (int i = 0; i < 8 && !s.Finished(); ++i) {
    const EditMode mode = s.editor().session.edit_mode;
    if (mode == EditMode::Command) break;
    const std::string key = mode == EditMode::Input ? "<Enter>" : "<F2>";
    typed += key;
    s.Keys(key);
  }
  if (s.Finished()) {
    const std::string screen = s.Screen();
    ADD_FAILURE() << "seed " << seed << " sequence " << index << ": ended with status "
                  << s.Finish() << " before END\nfile:\n"
                  << Printable(content) << "keys: " << Printable(typed) << "\n"
                  << screen;
    return false;
  }
  // pending line commands dropped (CANCEL), the command line emptied
  s.Keys("<F1><F2><F1><F1><F1><Home><End>");
  ShownLines shown = Shown(s.editor());
  const std::string screen = s.Screen();
  s.Keys("end<Enter>");
  // "SAVE anyway?" for an unchanged text
  for (int i = 0; i < 3 && !s.Finished() && s.RowTrimmed(25).find("{Y or N}") != std::string::npos;
       ++i) {
    s.Keys("y");
  }
  if (!s.Finished()) {
    ADD_FAILURE() << "seed " << seed << " sequence " << index << ": END did not end (mode "
                  << static_cast<int>(s.editor().session.edit_mode) << ", key set "
                  << static_cast<int>(s.editor().ui.CurrentKeySet)
                  << ")\nkeys: " << Printable(typed) << "\n"
                  << s.Screen();
    return false;
  }
  EXPECT_EQ(s.Finish(), 0);
  // a character of the table typed or pasted as its UTF-8 bytes is saved
  // as itself, and read back as its table byte (the editor has gone: the
  // console keeps its table)
  if (utf8) {
    for (std::string& line : shown.lines) line = TextOfUtf8(line, s.console().Table());
  }
  const std::string saved =
      utf8 ? TextOfUtf8(s.ReadFile("r.txt"), s.console().Table()) : s.ReadFile("r.txt");
  if (InOrder(shown, SavedLines(saved))) return true;
  std::string shown_text;
  for (const std::string& line : shown.lines) shown_text += Printable(line) + "\n";
  ADD_FAILURE() << "seed " << seed << " sequence " << index << ": a shown line is not saved\n"
                << "file:\n"
                << Printable(content) << "keys: " << Printable(typed) << "\nshown:\n"
                << shown_text << "saved:\n"
                << Printable(saved) << "\nscreen:\n"
                << screen;
  return false;
}

TEST(RandomKeys, EveryShownLineIsSavedInOrder) {
  const unsigned long seed = EnvNumber("SCRIVON_RANDOM_SEED", 1);
  const unsigned long count = EnvNumber("SCRIVON_RANDOM_SEQUENCES", 200);
  // SCRIVON_RANDOM_FIRST=n runs from sequence n (one that failed, say)
  const unsigned long first = EnvNumber("SCRIVON_RANDOM_FIRST", 0);
  int failures = 0;
  for (unsigned long i = first; i < first + count && failures < 3; ++i) {
    if (!RunSequence(seed, i)) ++failures;
  }
}

}  // namespace
}  // namespace scrivon::testing
