// The text buffer alone under any sequence of gaps, skips, line starts and
// finds, checked against a plain string holding the same text: the bytes,
// the free space, BelowMinimum and every answer must agree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "text/text_buffer.h"

using namespace scrivon;

namespace {

void Check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "text_buffer_fuzz: check at line %d failed\n", line);
  std::abort();
}

// the model's answers, by the rules the buffer keeps
TextPos ModelLineStart(const std::string& text, size_t p) {
  while (p > 0 && text[p - 1] != '\n') --p;
  return static_cast<TextPos>(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto buf = std::make_unique<TextBuffer>();
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const uint16_t buffer_size = static_cast<uint16_t>(4096 + next() * 64);
  SetUpTextBuffer(*buf, buffer_size, 4);
  std::string model;
  while (at < size) {
    const uint8_t op = next();
    const size_t where = model.empty() ? 0 : (next() | next() << 8) % (model.size() + 1);
    const TextPos p = static_cast<TextPos>(where);
    switch (op % 5) {
      case 0: {  // insert up to 64 bytes, some of them line feeds
        const size_t n = next() % 64;
        std::string bytes;
        for (size_t i = 0; i < n; ++i)
          bytes += static_cast<char>(next() % 4 == 0 ? '\n' : 'a' + next() % 3);
        const bool fits = bytes.size() <= buf->free_space;
        Check(OpenGap(*buf, p, static_cast<uint16_t>(bytes.size()), ChangeKind::Edit) == fits);
        if (fits) {
          buf->Write(p, Bytes(bytes), ChangeKind::Edit);
          model.insert(where, bytes);
        }
        break;
      }
      case 1: {  // close up to 32 bytes ending at p
        const size_t n = std::min<size_t>(next() % 32, where);
        CloseGap(*buf, p, static_cast<uint16_t>(n), ChangeKind::Edit);
        model.erase(where - n, n);
        break;
      }
      case 2: {
        const TextPos start = ModelLineStart(model, where);
        Check(LineStartOf(*buf, p) == start);
        const int n = next() % 4;
        const LineSkip forward = SkipLinesForward(*buf, start, n);
        Check(forward.position <= buf->text_end);
        // a line start, unless the text's end was reached (the text here need
        // not end with a line feed)
        Check(forward.limit_reached || LineStartOf(*buf, forward.position) == forward.position);
        const LineSkip back = SkipLinesBack(*buf, start, n);
        Check(back.position <= start && LineStartOf(*buf, back.position) == back.position);
        break;
      }
      case 3:
      case 4: {  // find a piece of the text itself, forward or back
        const size_t from = where;
        const size_t length = 1 + next() % 4;
        if (from + length > model.size()) break;
        const std::string piece = model.substr(from, length);
        const auto found =
            op % 5 == 3 ? FindForward(*buf, TextPos{0}, piece) : FindBackward(*buf, p, piece);
        if (piece[0] == '\n') {
          Check(!found.has_value());
        } else if (found) {
          Check(model.compare(*found, length, piece) == 0 && model[*found] != '\n');
        } else {
          Check(op % 5 == 4);  // forward from 0 always finds the piece itself
        }
        break;
      }
    }
    Check(buf->text_end == model.size());
    Check(buf->free_space == buffer_size - model.size());
    Check(buf->BelowMinimum == (buf->free_space <= MinimumFree));
    Check(std::equal(model.begin(), model.end(), buf->Data()));
  }
  return 0;
}
