/*
 * Translates between host file names and blank-padded 8.3 names in both directions. A listing is
 * first put in order by SortListing, then AssignDosNames gives out names in two passes: names that
 * fit 8.3 as they are, then numbered aliases for the rest. AliasTable carries the recorded pairs
 * from one listing to the next, which keeps a file's alias stable. SpellNewName goes the other way
 * and picks the host spelling for a file about to be created.
 */
#include "platform/host_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/letter_case.h"

namespace scrivon {
namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// stem and extension of a host name: split at the last point, unless that
// point begins the name (".profile" is all stem)
void SplitHost(std::string_view host, std::string_view& stem, std::string_view& extension) {
  const size_t dot = host.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    stem = host;
    extension = {};
  } else {
    stem = host.substr(0, dot);
    extension = host.substr(dot + 1);
  }
}

// The result points into the caller's bytes, so the DosName behind StemOf or ExtensionOf must
// outlive the view.
std::string_view Trimmed(const char* bytes, size_t size) {
  while (size > 0 && bytes[size - 1] == ' ') --size;
  return {bytes, size};
}

std::string_view StemOf(const DosName& name) { return Trimmed(name.data(), 8); }
std::string_view ExtensionOf(const DosName& name) { return Trimmed(name.data() + 8, 3); }

enum class CaseStyle { None, Upper, Lower, Capitalised };

// Mixed case that is not plainly capitalised counts as lower: "README" is Upper, "Notes" is
// Capitalised, "readMe" is Lower. A lone "A" is Upper, as it has no lower letter to show
// otherwise.
CaseStyle StyleOf(std::string_view text) {
  bool any_upper = false;
  bool any_lower = false;
  for (char c : text) {
    any_upper |= IsUpperLetter(c);
    any_lower |= IsLowerLetter(c);
  }
  if (!any_upper && !any_lower) return CaseStyle::None;
  if (!any_lower) return CaseStyle::Upper;
  if (!any_upper) return CaseStyle::Lower;
  // capitalised: the first letter upper, every later one lower
  bool first = true;
  for (char c : text) {
    if (!IsUpperLetter(c) && !IsLowerLetter(c)) continue;
    if (first ? !IsUpperLetter(c) : !IsLowerLetter(c)) return CaseStyle::Lower;
    first = false;
  }
  return CaseStyle::Capitalised;
}

std::string InStyle(std::string_view text, CaseStyle style) {
  std::string out(text);
  bool first = true;
  for (char& c : out) {
    const bool letter = IsUpperLetter(c) || IsLowerLetter(c);
    // The capital goes to the first letter, not the first character, so "8BALL" becomes "8Ball".
    // CaseStyle::None takes the lower case branch.
    if (style == CaseStyle::Upper || (style == CaseStyle::Capitalised && first && letter)) {
      c = ToUpperCase(c);
    } else {
      c = ToLowerCase(c);
    }
    if (letter) first = false;
  }
  return out;
}

// up to `limit` usable characters of `text`, in upper case
std::string Usable(std::string_view text, size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() == limit) break;
    if (IsNameCharacter(c)) out += ToUpperCase(c);
  }
  return out;
}

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n) {
    if constexpr (std::endian::native == std::endian::little) {
      // equal bytes are equal folded: eight at a time up to the first byte
      // that differs
      if (i + 8 <= n) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x == y) {
          i += 8;
          continue;
        }
        // In little-endian order the lowest differing bit lies in the first differing byte. If "a"
        // meets "A" in the third byte, the bit is 16 + 5 = 21, and 21 / 8 = 2 steps to it. The
        // folded comparison below then decides whether the difference is more than case; if not,
        // the loop goes on after that byte.
        i += static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
      }
    }
    const unsigned char x = static_cast<unsigned char>(ToUpperCase(a[i]));
    const unsigned char y = static_cast<unsigned char>(ToUpperCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
    ++i;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace

bool IsNameCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("$%'-_@~`!(){}^#&").find(c) != std::string_view::npos;
}

bool HostNameAsDosName(std::string_view host, DosName& out) {
  // The split is at the first point, unlike SplitHost: in "a.b.c" the second point falls into the
  // extension and is refused there as no name character. A name that ends in its point is refused
  // too.
  const size_t dot = host.find('.');
  const std::string_view stem = host.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  for (char c : stem) {
    if (!IsNameCharacter(c)) return false;
  }
  for (char c : extension) {
    if (!IsNameCharacter(c)) return false;
  }
  out = kBlankDosName;
  for (size_t i = 0; i < stem.size(); ++i) out[i] = ToUpperCase(stem[i]);
  for (size_t i = 0; i < extension.size(); ++i) out[8 + i] = ToUpperCase(extension[i]);
  return true;
}

DosName AliasName(std::string_view host, unsigned number) {
  std::string_view stem;
  std::string_view extension;
  SplitHost(host, stem, extension);
  const std::string digits = "~" + std::to_string(number);
  // The number takes its room from the stem: "Long File Name.text" with 12 leaves 8 - 3 = 5
  // characters and gives LONGF~12.TEX. With seven digits no stem character is left.
  const size_t room = digits.size() < 8 ? 8 - digits.size() : 0;
  const std::string head = Usable(stem, std::min<size_t>(room, 6));
  const std::string tail = Usable(extension, 3);
  DosName out = kBlankDosName;
  const std::string full = head + digits;
  for (size_t i = 0; i < full.size() && i < 8; ++i) out[i] = full[i];
  for (size_t i = 0; i < tail.size(); ++i) out[8 + i] = tail[i];
  return out;
}

bool MatchesPattern(const DosName& name, const DosName& pattern) {
  for (size_t i = 0; i < name.size(); ++i) {
    if (pattern[i] == '?') continue;
    if (ToUpperCase(name[i]) != ToUpperCase(pattern[i])) return false;
  }
  return true;
}

bool IsValidDosName(const DosName& name, bool wildcards) {
  const auto part_ok = [&](size_t from, size_t size, bool may_be_blank) {
    bool blank_seen = false;
    for (size_t i = from; i < from + size; ++i) {
      const char c = name[i];
      if (c == ' ') {
        blank_seen = true;
        continue;
      }
      // Blanks may only trail, so "A B" is refused. That is also why looking at the first byte
      // alone is enough to tell a blank part.
      if (blank_seen) return false;
      if (!IsNameCharacter(c) && !(wildcards && c == '?')) return false;
    }
    return may_be_blank || name[from] != ' ';
  };
  return part_ok(0, 8, false) && part_ok(8, 3, true);
}

bool HasWildcards(const DosName& name) {
  return std::find(name.begin(), name.end(), '?') != name.end();
}

std::string DosNameText(const DosName& name) {
  std::string text(StemOf(name));
  const std::string_view extension = ExtensionOf(name);
  if (!extension.empty()) {
    text += '.';
    text += extension;
  }
  return text;
}

std::string SpellNewName(const DosName& name, const DosName& model_name,
                         std::string_view model_host) {
  if (model_host.empty()) return InStyle(DosNameText(name), CaseStyle::Lower);
  if (name == model_name) return std::string(model_host);
  std::string_view model_stem;
  std::string_view model_extension;
  SplitHost(model_host, model_stem, model_extension);
  // The extension's case is tried first and the stem's is used when the extension has no letters,
  // as in "NOTES.001".
  CaseStyle style = StyleOf(model_extension);
  if (style == CaseStyle::None) style = StyleOf(model_stem);
  if (style == CaseStyle::None) style = CaseStyle::Lower;
  std::string spelling =
      StemOf(name) == StemOf(model_name) ? std::string(model_stem) : InStyle(StemOf(name), style);
  const std::string_view extension = ExtensionOf(name);
  if (!extension.empty()) {
    spelling += '.';
    spelling += InStyle(extension, style);
  }
  return spelling;
}

// The pointer leads into the table and holds until Add changes or removes that host's entry, so
// copy the name if it is to be kept.
const DosName* AliasTable::Find(DirectoryId dir, std::string_view host) const {
  const auto d = directories_.find(dir);
  if (d == directories_.end()) return nullptr;
  const auto e = d->second.by_host.find(host);
  return e == d->second.by_host.end() ? nullptr : &e->second;
}

std::string_view AliasTable::HostFor(DirectoryId dir, const DosName& name) const {
  const auto d = directories_.find(dir);
  if (d == directories_.end()) return {};
  const auto e = d->second.by_name.find(name);
  return e == d->second.by_name.end() ? std::string_view() : e->second;
}

// Keeps the two maps one to one: the host gives up its former name, and another host that held the
// new name loses its entry.
void AliasTable::Add(DirectoryId dir, std::string_view host, const DosName& name) {
  Directory& d = directories_[dir];
  if (const auto old = d.by_host.find(host); old != d.by_host.end()) d.by_name.erase(old->second);
  if (const auto holder = d.by_name.find(name); holder != d.by_name.end()) {
    const auto held = d.by_host.find(holder->second);
    // The by_name entry goes first because its view points at the by_host key erased next.
    d.by_name.erase(holder);
    if (held != d.by_host.end()) d.by_host.erase(held);
  }
  auto entry = d.by_host.find(host);
  if (entry == d.by_host.end()) {
    entry = d.by_host.emplace(std::string(host), name).first;
  } else {
    entry->second = name;
  }
  // The view must be of the stored key, not of the argument, which may not live as long. Keys of
  // an unordered_map stay in place when it grows, so the view remains good until the entry is
  // erased.
  d.by_name[name] = std::string_view(entry->first);
}

void AliasTable::NamesIn(DirectoryId dir, std::unordered_set<DosName, DosNameHash>& out) const {
  out.clear();
  const auto d = directories_.find(dir);
  if (d == directories_.end()) return;
  for (const auto& [name, host] : d->second.by_name) out.insert(name);
}

bool ListsBefore(std::string_view a, std::string_view b) {
  const int folded = CompareFolded(a, b);
  // The byte order tie-break puts "NOTES" before "notes". Without it std::sort could leave such
  // pairs in either order, and the name each one gets could change between listings.
  return folded != 0 ? folded < 0 : a < b;
}

void SortListing(std::span<ListedName> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const ListedName& a, const ListedName& b) { return ListsBefore(a.host, b.host); });
}

// The entries must already be sorted, since both the check for shared names and the numbering
// depend on the order.
void AssignDosNames(DirectoryId dir, std::span<ListedName> entries, AliasTable& table,
                    bool aliases) {
  std::unordered_set<DosName, DosNameHash> taken;
  table.NamesIn(dir, taken);
  // names an entry holds already (from an earlier listing) are kept first
  for (const ListedName& entry : entries) {
    if (entry.dos != kBlankDosName) taken.insert(entry.dos);
  }
  // Aliases wait until all own names are claimed, so a host file really called "LONGNA~1.TXT"
  // keeps that name and a long name moves on to another number.
  std::vector<size_t> need_alias;
  size_t last_claim = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    ListedName& entry = entries[i];
    if (entry.dos != kBlankDosName) continue;
    // This lookup has to come before the test against `taken`, which already holds the recorded
    // names: an entry would otherwise collide with its own.
    if (const DosName* recorded = table.Find(dir, entry.host)) {
      entry.dos = *recorded;
      continue;
    }
    DosName own;
    if (!HostNameAsDosName(entry.host, own)) {
      need_alias.push_back(i);
      continue;
    }
    if (taken.contains(own)) {
      // the same name in another spelling came first: from now on the first
      // keeps it for good, and this one gets an alias
      if (last_claim < entries.size() && entries[last_claim].dos == own) {
        table.Add(dir, entries[last_claim].host, own);
      }
      need_alias.push_back(i);
      continue;
    }
    taken.insert(own);
    entry.dos = own;
    last_claim = i;
  }
  if (!aliases) return;
  // hosts whose aliases are made of the same characters try the numbers in
  // the same order: each goes on from the number the one before it took
  std::unordered_map<std::string, unsigned> next_number;
  for (size_t i : need_alias) {
    std::string_view stem;
    std::string_view extension;
    SplitHost(entries[i].host, stem, extension);
    // A point is not a name character, so it cannot blur where stem and extension meet in the key.
    // The counter is held by reference and stays on the number just taken; the next host with this
    // key finds it taken and moves on.
    unsigned& n = next_number[Usable(stem, 6) + "." + Usable(extension, 3)];
    if (n == 0) n = 1;
    // 9999999 with its "~" fills all eight stem bytes. If no number up to there is free, the entry
    // keeps its blank name.
    for (; n < 10000000; ++n) {
      const DosName alias = AliasName(entries[i].host, n);
      if (taken.contains(alias)) continue;
      taken.insert(alias);
      entries[i].dos = alias;
      table.Add(dir, entries[i].host, alias);
      break;
    }
  }
}

}  // namespace scrivon
