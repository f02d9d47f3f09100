// The directory listings of a run: each directory's regular files with their
// DOS names, read once and kept, checked against the directory's change
// time at every request and read again only when it moved (or when a change
// could have come within the same tick of the clock as the last look). The
// run's own creates, renames and deletes update the kept listing and its
// change time without reading it again (so a change by another program in
// the very moment of one of them is seen only with the directory's next
// change). Aliases stay with their host names for the whole run: a listing
// read again keeps every name it gave before.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/host_names.h"

namespace scrivon {

// the regular files of one directory, in listing order, with their DOS names
struct DirectoryListing {
  DirectoryId id;
  std::string pool;  // the host names the entries point into, each after a NUL
  std::vector<ListedName> entries;

  const ListedName* Find(const DosName& name) const;
  // where the last name looked up was found: the file reopened segment after
  // segment is found again without a walk through a crowded directory (no
  // two entries have one DOS name, so the entry that still has the name is
  // the one)
  mutable size_t last_found = 0;
  // `to` becomes a copy of the entries that match `pattern`, which does not
  // depend on this listing
  void CopyTo(DirectoryListing& to, const DosName& pattern) const;
};

class DirectoryCache {
 public:
  DirectoryCache();

  // the listing of the directory open as `fd`; nullptr with `error` set when
  // the host refused to list it
  const DirectoryListing* Listing(int fd, int& error);
  // the host names of `directory` with their DOS names, `host` among them
  // (given the alias it keeps for the run when it does not exist yet); empty
  // when the directory cannot be listed
  std::string NameFor(int fd, const std::string& host);

  // the entry of `name` in a listing given by Listing. The aliases of a
  // listing are numbered only when a name that may be one is looked for
  // (an alias holds a "~"), or when a pattern may match one
  // (CompleteAliases)
  const ListedName* Find(const DirectoryListing& listing, const DosName& name);
  void CompleteAliases(const DirectoryListing& listing);
  void CompleteAliases(const DirectoryListing& listing, const DosName& pattern);

  // the run's own changes, made in the directory open as `fd`
  void Added(int fd, std::string_view host, const DosName& name);
  void Removed(int fd, std::string_view host);

  AliasTable& Aliases() { return aliases_; }
  const AliasTable& Aliases() const { return aliases_; }

 private:
  struct Kept {
    DirectoryListing listing;
    // the names as the host gave them last, in its order: a listing read
    // again that gives the same bytes changed nothing
    std::string raw;
    // the host names of the listing, for comparing a listing read again
    std::unordered_set<std::string_view> hosts;
    bool aliases_pending = false;  // entries that need an alias have none yet
    timespec changed{};
    timespec modified{};
    timespec granularity{};
    // the listing may be taken without reading the directory again while its
    // change time stays as recorded
    bool trusted = false;
    bool never_trusted = false;  // a file system whose times may not tell
  };
  // `directory_size`: the directory's own size, a guess at its names' bytes
  bool Read(int fd, Kept& kept, int& error, off_t directory_size);
  // the kept listing of `fd`'s directory, whatever its state; nullptr when
  // none is kept or the directory cannot be looked at
  Kept* KeptFor(int fd);
  // records the directory's times after a change of the run's own
  void Restamp(int fd, Kept& kept);

  std::map<DirectoryId, Kept> kept_;
  AliasTable aliases_;
  // how far apart two changes may be and still get the same change time
  timespec granularity_{};
};

}  // namespace scrivon
