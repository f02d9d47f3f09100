/*
 * Turns key-script text into pairs of character and scan code and turns such pairs back into
 * names. The parser walks the script once from left to right: a bracketed name goes to a lookup
 * that tries the fixed table first and the patterned names after it, a byte from 0x80 up is tried
 * as UTF-8, and other bytes are paired with their scan directly. The scan lookups for plain and
 * Alt keys share the row strings, and both directions share the table of names, so an entry added
 * there can be parsed and printed. Nothing is kept between calls.
 */
#include "platform/pc_keys.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/utf8.h"
#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// A letter's position in its row is its offset from the row's first scan, so the order must stay:
// 'e' has index 2 and gives 0x10 + 2 = 0x12.
constexpr std::string_view kTopRow = "qwertyuiop";  // scans 0x10..0x19
constexpr std::string_view kHomeRow = "asdfghjkl";  // 0x1E..0x26
constexpr std::string_view kBottomRow = "zxcvbnm";  // 0x2C..0x32

struct NamedKey {
  std::string_view name;
  KeyPress key;
};

// KeyName compares character and scan together, which keeps Tab {0x09, 0x0F} apart from C-i {0x09,
// 0x17}, though both carry character 9.
constexpr std::array kNamedKeys = {
    NamedKey{"Enter", {0x0D, scan::kEnter}},     NamedKey{"Esc", {0x1B, scan::kEsc}},
    NamedKey{"Tab", {0x09, scan::kTab}},         NamedKey{"BS", {0x08, scan::kBackspace}},
    NamedKey{"S-Tab", {0x00, scan::kTab}},       NamedKey{"C-Enter", {0x0A, scan::kEnter}},
    NamedKey{"Home", {0x00, scan::kHome}},       NamedKey{"End", {0x00, scan::kEnd}},
    NamedKey{"PgUp", {0x00, scan::kPgUp}},       NamedKey{"PgDn", {0x00, scan::kPgDn}},
    NamedKey{"Up", {0x00, scan::kUp}},           NamedKey{"Down", {0x00, scan::kDown}},
    NamedKey{"Left", {0x00, scan::kLeft}},       NamedKey{"Right", {0x00, scan::kRight}},
    NamedKey{"Ins", {0x00, scan::kIns}},         NamedKey{"Del", {0x00, scan::kDel}},
    NamedKey{"C-Left", {0x00, scan::kCtrlLeft}}, NamedKey{"C-Right", {0x00, scan::kCtrlRight}},
    NamedKey{"C-Home", {0x00, scan::kCtrlHome}}, NamedKey{"C-End", {0x00, scan::kCtrlEnd}},
    NamedKey{"C-PgUp", {0x00, scan::kCtrlPgUp}}, NamedKey{"C-PgDn", {0x00, scan::kCtrlPgDn}},
};

std::optional<int> FunctionNumber(std::string_view name) {
  if (name.size() < 2 || name[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : name.substr(1)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  // 11 and 12 pass here because F12 has a meaning as a toggle; the callers turn down the numbers
  // they have no key for.
  if (n < 1 || n > 12) return std::nullopt;
  return n;
}

std::optional<ScriptKey> NamedScriptKey(std::string_view name) {
  for (const auto& named : kNamedKeys)
    if (named.name == name) {
      ScriptKey k{named.key};
      if (named.key == KeyPress{0, scan::kIns}) k.toggle_bits = shift_state::kInsert;
      return k;
    }
  // A bare "<" opens a name, so the character needs a name of its own; its scan is given here
  // because CharacterScan returns 0 for it.
  if (name == "lt") return ScriptKey{{'<', 0x33}};
  if (name.size() == 3 && name[0] == 'x' && std::isxdigit(static_cast<unsigned char>(name[1])) &&
      std::isxdigit(static_cast<unsigned char>(name[2]))) {
    // Both digits were checked above, so stoi cannot throw. x41 gives 'A' with scan 0x1E, and x0D
    // gives the same pair as Enter.
    const auto c = static_cast<uint8_t>(std::stoi(std::string(name.substr(1)), nullptr, 16));
    return ScriptKey{{c, c == 0 ? uint8_t{0} : CharacterScan(c)}};
  }
  if (auto f = FunctionNumber(name)) {
    // Only the toggle bits count here, so is_key is false. F10 below gives 0x3B + 9 = 0x44, and
    // F11 ends as a bad name.
    if (*f == 12) return ScriptKey{{}, false, shift_state::kScrollLock};
    if (*f <= 10) return ScriptKey{{0, static_cast<uint8_t>(scan::kF1 + *f - 1)}};
    return std::nullopt;
  }
  if (name.size() > 2 && name[1] == '-') {
    const auto rest = name.substr(2);
    if (auto f = FunctionNumber(rest); f && *f <= 10) {
      // S-F3 gives 0x54 + 2 = 0x56. A base of 0 marks a prefix other than S, C or A, which makes
      // the name bad.
      const uint8_t base = name[0] == 'S'   ? scan::kShiftF1
                           : name[0] == 'C' ? scan::kCtrlF1
                           : name[0] == 'A' ? scan::kAltF1
                                            : 0;
      if (base == 0) return std::nullopt;
      return ScriptKey{{0, static_cast<uint8_t>(base + *f - 1)}};
    }
    if (rest.size() == 1 && name[0] == 'A') {
      const uint8_t s = AltScan(rest[0]);
      if (s == 0) return std::nullopt;
      return ScriptKey{{0, s}};
    }
    if (rest.size() == 1 && name[0] == 'C' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
      // Either case gives the same control character: C-c and C-C both become 3, with the scan of
      // plain 'c', 0x2E.
      const auto c =
          static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(rest[0])) - 'a' + 1);
      return ScriptKey{{c, CharacterScan(static_cast<uint8_t>('a' + c - 1))}};
    }
  }
  return std::nullopt;
}

}  // namespace

// Letters are folded to lower case before the search, through unsigned char because tolower is
// undefined for negative values other than EOF. 0 means that there is no such Alt key, and the
// parser relies on it to refuse a name.
uint8_t AltScan(char c) {
  const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto i = kTopRow.find(l); i != std::string_view::npos) return static_cast<uint8_t>(0x10 + i);
  if (auto i = kHomeRow.find(l); i != std::string_view::npos) return static_cast<uint8_t>(0x1E + i);
  if (auto i = kBottomRow.find(l); i != std::string_view::npos)
    return static_cast<uint8_t>(0x2C + i);
  if (l >= '1' && l <= '9') return static_cast<uint8_t>(scan::kAlt1 + (l - '1'));
  // Zero follows nine, as on the keyboard's top row: 0x78 + 9 = 0x81.
  if (l == '0') return static_cast<uint8_t>(scan::kAlt1 + 9);
  return 0;
}

uint8_t CharacterScan(uint8_t c) {
  switch (c) {
    case 0x0D: return scan::kEnter;
    case 0x1B: return scan::kEsc;
    case 0x09: return scan::kTab;
    case 0x08: return scan::kBackspace;
    case ' ': return 0x39;
    default: break;
  }
  const char l = static_cast<char>(std::tolower(c));
  // Only letters may go on to AltScan: their scan is the same with and without Alt, while a digit
  // would come back with its Alt scan, 0x78 for '1' instead of 0x02.
  if (l >= 'a' && l <= 'z') return AltScan(l);
  if (l >= '1' && l <= '9') return static_cast<uint8_t>(0x02 + (l - '1'));
  if (l == '0') return 0x0B;
  return 0;
}

ScriptKey KeyForNonAscii(char32_t c) {
  // A code page 437 byte goes out with scan 0. The euro sign has no such byte, so it becomes a
  // kTypedText key with character 0 and three bytes of text.
  if (auto b = Cp437HighByte(c)) return ScriptKey{{*b, 0}};
  ScriptKey key{{0, scan::kTypedText}};
  key.text_size = static_cast<uint8_t>(EncodeUtf8(c, key.text));
  return key;
}

std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script) {
  std::vector<ScriptKey> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    const auto c = static_cast<uint8_t>(script[i]);
    if (c >= 0x80) {
      const auto rest =
          std::span(reinterpret_cast<const uint8_t*>(script.data()) + i, script.size() - i);
      if (const auto u = DecodeUtf8(rest)) {
        keys.push_back(KeyForNonAscii(u->code));
        // The loop's own increment steps over the last byte. When decoding fails, control falls
        // through and the single byte becomes a key of its own.
        i += u->size - 1;
        continue;
      }
    }
    if (c != '<') {
      keys.push_back(ScriptKey{{c, CharacterScan(c)}});
      continue;
    }
    const size_t close = script.find('>', i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // For "<F2>" at i = 0, close is 3 and the name is the two characters from index 1. An unclosed
    // bracket or an unknown name discards the whole script, including the keys already gathered.
    auto k = NamedScriptKey(script.substr(i + 1, close - i - 1));
    if (!k) return std::nullopt;
    keys.push_back(*k);
    i = close;
  }
  return keys;
}

std::string KeyName(KeyPress key) {
  for (const auto& named : kNamedKeys)
    if (named.key == key) return "<" + std::string(named.name) + ">";
  char buf[16];
  // With character 0 the scan alone tells the key, so the ranges of function keys are tried first,
  // then Alt with letters and digits.
  if (key.character == 0) {
    if (key.scan >= scan::kF1 && key.scan < scan::kF1 + 10)
      return "<F" + std::to_string(key.scan - scan::kF1 + 1) + ">";
    const char* prefixes[] = {"S-", "C-", "A-"};
    const uint8_t bases[] = {scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    for (int p = 0; p < 3; ++p)
      if (key.scan >= bases[p] && key.scan < bases[p] + 10)
        return "<" + std::string(prefixes[p]) + "F" + std::to_string(key.scan - bases[p] + 1) + ">";
    for (char l = 'a'; l <= 'z'; ++l)
      if (AltScan(l) == key.scan) return std::string("<A-") + l + ">";
    for (char d = '0'; d <= '9'; ++d)
      if (AltScan(d) == key.scan) return std::string("<A-") + d + ">";
    std::snprintf(buf, sizeof buf, "scan:%02X", key.scan);
    return buf;
  }
  // From here on the scan is ignored. Enter, Tab and BS with their usual scans were found in the
  // table above; character 0x0D with another scan is named "<C-m>".
  if (key.character >= 0x01 && key.character <= 0x1A)
    return std::string("<C-") + static_cast<char>('a' + key.character - 1) + ">";
  if (key.character >= 0x20 && key.character < 0x7F)
    return std::string(1, static_cast<char>(key.character));
  std::snprintf(buf, sizeof buf, "char:%02X", key.character);
  return buf;
}

}  // namespace scrivon
