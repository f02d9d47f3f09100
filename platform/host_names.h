// How host file names meet 8.3 names: which host names already are 8.3
// names, the NAME~N.EXT aliases of the others (kept for the whole run), the
// matching of ? patterns, and the spelling a created file gets on the host.
// Pure logic; the DOS layer feeds it directory listings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scrivon {

// an 8.3 name as a file control block holds it: 8 name and 3 extension
// bytes, blank padded, upper case
using DosName = std::array<char, 11>;

inline constexpr DosName kBlankDosName = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

struct DosNameHash {
  size_t operator()(const DosName& name) const {
    uint64_t h = 1469598103934665603u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<size_t>(h);
  }
};

// a character DOS allows in a file name (letters, digits and $%'-_@~`!(){}^#&)
bool IsNameCharacter(char c);

// the DOS name of a host name that already is a valid 8.3 name in any case
// ("Notes.txt" is NOTES.TXT); false for every other host name
bool HostNameAsDosName(std::string_view host, DosName& out);

// the alias of a host name: the first six usable characters of its stem, "~",
// the number, the first three usable characters of its extension (fewer stem
// characters when the number has more digits)
DosName AliasName(std::string_view host, unsigned number);

// every byte equal (letters without regard to case), "?" in the pattern
// matching any byte, the blank padding included
bool MatchesPattern(const DosName& name, const DosName& pattern);

// a name that can stand for a host file: a non-blank stem, blanks only as
// padding at the end of each part, name characters only ("?" too when
// `wildcards` is set)
bool IsValidDosName(const DosName& name, bool wildcards);

bool HasWildcards(const DosName& name);

// "STEM.EXT" (or "STEM" without an extension), as the bytes stand
std::string DosNameText(const DosName& name);

// the host spelling for a new file called `name`, modelled on the host name
// `model_host` of the file called `model_name`: the model itself for the same
// name; the model's stem when the stems agree, otherwise the stem in the case
// of the model's extension; the extension in the case of the model's
// extension (or of its stem when it has none); all lower case without a model
std::string SpellNewName(const DosName& name, const DosName& model_name,
                         std::string_view model_host);

// identity of a host directory
struct DirectoryId {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const DirectoryId&) const = default;
};

// the DOS names given to host names that needed one (aliases, and the
// holders of a name that several host spellings share), per directory, for
// the whole run; a name stays reserved when its host file goes away, so that
// the file can be written again under the same host name
class AliasTable {
 public:
  const DosName* Find(DirectoryId dir, std::string_view host) const;
  // the host name recorded for a DOS name; empty when none
  std::string_view HostFor(DirectoryId dir, const DosName& name) const;
  void Add(DirectoryId dir, std::string_view host, const DosName& name);
  // every DOS name recorded for the directory
  void NamesIn(DirectoryId dir, std::unordered_set<DosName, DosNameHash>& out) const;

 private:
  struct Directory {
    // looked up by a string_view without making a string
    struct Hash {
      using is_transparent = void;
      size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, DosName, Hash, std::equal_to<>> by_host;
    // the host names are the keys of by_host
    std::unordered_map<DosName, std::string_view, DosNameHash> by_name;
  };
  std::map<DirectoryId, Directory> directories_;
};

// one regular file of a directory listing
struct ListedName {
  std::string_view host;
  DosName dos = kBlankDosName;
};

// the order names are listed and numbered in: without regard to case, then
// byte order
bool ListsBefore(std::string_view a, std::string_view b);
void SortListing(std::span<ListedName> entries);

// gives every entry of a sorted listing its DOS name: an entry that holds one
// already (from an earlier listing of the directory) keeps it; else the one
// recorded for it earlier; else its own 8.3 name when that is free; else the
// alias with the lowest free number, which is recorded. Without `aliases` the entries that need an
// alias keep a blank name, for a later call with it (the numbers are the same then)
void AssignDosNames(DirectoryId dir, std::span<ListedName> entries, AliasTable& table,
                    bool aliases = true);

}  // namespace scrivon
