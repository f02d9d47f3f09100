// What every layer reads of the session: which input handler runs, the one
// INPUT mode goes back to, whether the text is only being viewed, and the
// charset of the text with its own characters.
#pragma once

#include <cstdint>

#include "platform/char_table.h"
#include "state/edit_mode.h"

namespace scrivon {

// how the bytes of a file meet the code page 437 bytes of the text
enum class Charset : uint8_t {
  Cp437,  // file bytes are text bytes
  Utf8    // characters with a code page 437 form are that byte; others keep
          // their UTF-8 bytes
};

// what a line's end in the buffer tells (the ends themselves are in
// text/line_ends.h)
enum class LineMarks : uint8_t {
  Plain,   // crlf: the line feed alone; every line is written CR LF and a
           // line too long for the text is split for good
  Pieces,  // lf: every line is written LF; a long line is read as pieces
  Own      // auto: each line keeps its own end (LF, CR LF, none), and a
           // long line is read as pieces
};

struct SessionState {
  EditMode edit_mode = EditMode::Options;
  // the mode to resume when INPUT mode ends
  EditMode ReturnMode = EditMode::Command;
  uint8_t ViewDisplay = 0;
  // the text's charset, decided when the input is opened; typed characters,
  // pastes and every file written from the text follow it
  Charset charset = Charset::Cp437;
  // a UTF-8 text's own characters beyond code page 437, made when the input
  // is read and grown as characters come in; the console draws its bytes
  // as those characters. Empty in a code page 437 text.
  CharTable table;
  // the UTF-8 text holds characters kept as their UTF-8 bytes (no byte was
  // left for them): it is written with those sequences told apart from the
  // glyphs around them. Without any, every byte is written as its character.
  bool keeps_sequences = false;
  // the input holds runs of glyphs that would spell a character kept as
  // UTF-8 bytes, were the text to keep sequences (noted when it is read)
  bool glyph_runs_spell = false;
  // set with SCRIVON_EOL; the text's lines are read and written by it
  LineMarks line_marks = LineMarks::Plain;
};

}  // namespace scrivon
