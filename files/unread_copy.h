// END's copy of the input not yet read. Under SCRIVON_EOL=auto a file whose
// reading gives back every byte (no byte dropped or changed, no fallback
// from UTF-8 to code page 437) comes back from the writer as it was, so the
// part of it never read into the text is copied as it is, in large pieces,
// by one block copy of the DOS layer, instead of going through the buffer
// a segment at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scrivon {

struct FilesContext;

// which bytes of the input, read and written again, would not come back as
// they are: a NUL or a CR that ends no line would be dropped, 0xFF would
// become a blank and a 0x1A would end the text. A CR at the end of a piece
// is judged by the first byte of the next.
class UnchangedBytes {
 public:
  // the next piece
  void Take(const uint8_t* p, size_t n);
  // after the last piece: how far from the first byte taken the bytes reach
  // of which the last would not come back; 0 when every byte does
  uint64_t ChangedUntil() const { return cr_open_ ? taken_ : changed_until_; }
  // the same without the last byte that would not come back (a final 0x1A,
  // which the end mark writes again)
  uint64_t ChangedBefore() const { return cr_open_ ? changed_until_ : changed_before_; }
  uint64_t Taken() const { return taken_; }

 private:
  void Changed(uint64_t until) {
    changed_before_ = changed_until_;
    changed_until_ = until;
  }

  uint64_t taken_ = 0;
  uint64_t changed_until_ = 0;
  uint64_t changed_before_ = 0;
  bool cr_open_ = false;
};

enum class UnreadCopy : uint8_t {
  Copied,     // the input has been copied up to its end (or its final 0x1A)
  NotCopied,  // nothing was copied: the rest goes through the buffer
  Failed      // a device error or a reopen was given up, or a change of the
              // input refused (the user has been told)
};

// with every line of the text written to OUTPUT, the input's bytes from the
// first one not yet read to its end (a final 0x1A left to the end mark of
// the output) appended to OUTPUT, when they read back exactly. The first
// byte not yet read is the one after what the text holds: bytes still in
// the ReadBlock (a character cut by the block's end) and a CR whose line
// feed is still to come are copied with the rest.
UnreadCopy CopyUnreadInput(FilesContext& ed);

}  // namespace scrivon
