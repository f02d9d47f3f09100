// MERGE and MLOAD. A merge opens all the free space as one gap at the
// insertion position and copies the file into it, so that no byte can land
// past the gap whatever the file holds; what is left of the gap is closed
// again, and a file that does not fit closes the whole gap (the text is as
// it was).
#include "commands/merge.h"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "commands/formatting.h"
#include "commands/line_end_edit.h"
#include "files/device_errors.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/line_decoder.h"
#include "files/profile_file.h"
#include "files/table_root.h"
#include "files/text_encoding.h"
#include "platform/char_table.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/pasted_text.h"
#include "screen/program_calls.h"
#include "screen/text_bytes.h"
#include "screen/tones.h"
#include "text/line_operations.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kOver64K = "File size is > 64K bytes. Cannot MERGE.\n"sv;
constexpr Template kExceedsMemory = "File size exceeds available memory. Cannot MERGE.\n"sv;
constexpr Template kNoFreeSpace = "Not enough free space for MERGE. Use PUT command first.\n"sv;
constexpr Template kNoMacros = "Profile file does not contain macros.\n"sv;
constexpr Template kRefusedMerge =
    "File holds characters NOT accepted in this text. Cannot MERGE.\n"sv;

constexpr uint32_t kMaxMergeSize = 65536;

FileSlot& Auxiliary(CommandsContext& ed) { return ed.files.Auxiliary(); }

// the word count of MERGE and MLOAD: the verb and one name
bool OneName(CommandsContext& ed) {
  const uint16_t count = ed.commands.words.count;
  if (count < 2) {
    ErrorMessage(ed, kNameRequiredMessage);
    return false;
  }
  if (count > 2) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return false;
  }
  return true;
}

// after the cursor line; before the first line on the START bar, after the
// last on the END bar. The column ruler gives way first.
std::optional<TextPos> InsertionPosition(CommandsContext& ed) {
  TextState& t = ed.text;
  if (RowAt(ed, t.CursorRow).line == &t.ScaleLine) DeleteLine(ed);
  const LineRecord* line = RowAt(ed, t.CursorRow).line;
  if (line != nullptr && line->Is(RecordKind::StartBar)) return kTextStart;
  if (line != nullptr && line->Is(RecordKind::EndBar)) return t.buffer.text_end;
  if (IsTextLine(line)) return static_cast<TextPos>(LineFeedOf(t.buffer, line->text_position) + 1);
  ErrorMessage(ed, kNotAllowedMessage);
  return std::nullopt;
}

// Refused: a raw byte that is a table byte; Unkept: a character that would
// make the text keep UTF-8 sequences beside glyphs that spell characters
enum class CopyEnd : uint8_t { Copied, NoRoom, ReadFailed, Stopped, Refused, Unkept };

// what a merged file's characters make of a UTF-8 text's, settled from the
// file's survey before a byte is copied: the characters the file's own
// table holds take bytes of the text's table as typed ones do (those left
// without one are kept as their UTF-8 bytes), and a table byte the file
// holds as itself (or as its glyph's character) refuses the merge. The
// reading then maps each character through the grown table.
struct MergedCharacters {
  bool active = false;  // a UTF-8 text
  TextCharacters characters;
  CopyEnd verdict = CopyEnd::Copied;
};

// whether the text's glyphs would spell characters, were a file read in
// `charset` to make it keep UTF-8 sequences (looked at before the file's
// bytes come in)
bool TextWouldSpell(CommandsContext& ed, Charset charset) {
  if (ed.session.charset != Charset::Utf8 || ed.session.keeps_sequences ||
      charset != Charset::Utf8) {
    return false;
  }
  return ed.session.glyph_runs_spell ||
         (ed.program != nullptr && ed.program->TextSpellsCharacters());
}

MergedCharacters SettleCharacters(CommandsContext& ed, const FileSurvey& survey) {
  MergedCharacters m;
  m.active = ed.session.charset == Charset::Utf8;
  m.characters = {ed.session.table, ed.session.keeps_sequences};
  if (!m.active || survey.charset != Charset::Utf8) return m;
  CharTable& table = m.characters.table;
  // the bytes the file holds first: they are no longer free, and one that
  // is a character's already refuses the file
  for (size_t i = 0; i < kTableBytes.size(); ++i) {
    if ((survey.table.blocked & (1U << i)) == 0) continue;
    if (table.chars[i] != 0) {
      m.verdict = CopyEnd::Refused;
      return m;
    }
    table.blocked |= 1U << i;
  }
  for (const char32_t c : survey.table.chars) {
    if (c != 0) TableByteFor(m.characters, c);
  }
  if (survey.keeps_sequences) m.characters.keeps_sequences = true;
  const bool starts_keeping = m.characters.keeps_sequences && !ed.session.keeps_sequences;
  if (starts_keeping && (survey.glyph_runs_spell || TextWouldSpell(ed, survey.charset))) {
    m.verdict = CopyEnd::Unkept;
  }
  return m;
}

// the raw bytes of a file read in code page 437 into a UTF-8 text: false
// when one is a table byte; the others are no longer free
bool TakeRawLine(CharTable& table, std::span<const uint8_t> line) {
  return std::all_of(line.begin(), line.end(),
                     [&table](uint8_t b) { return TakeRawByte(table, b); });
}

struct Copied {
  CopyEnd end = CopyEnd::Copied;
  uint16_t stored = 0;
  uint16_t splits = 0;
  uint16_t pieces = 0;
  // NUL bytes, lone CRs or text after an inner end mark were left out
  bool dropped = false;
  MergedCharacters characters;
};

// what copying the bytes of one ReadBlock came to
enum class BlockCopy : uint8_t {
  Used,     // the block is used up (or ends inside a character)
  EndMark,  // an end mark ended the file
  NoRoom,
  Refused  // a raw byte that is a table byte
};

// the AUXILIARY file's lines as the line decoder makes them (as the input's
// are read), each decoded into `line` and then put into dest[0 .. room)
struct MergeCopy {
  LineDecoder decoder;
  std::array<uint8_t, kMostMarkedLineBytes> line{};
  size_t line_size = 0;
  // the end of the last whole line put, for a last line that had none
  LineEnd last_end = LineEnd::Lf;
  bool any_end = false;
  // a file read in code page 437 into a UTF-8 text: its raw bytes meet the
  // text's table
  CharTable* raw_table = nullptr;
};

// the decoded line into the gap (Used); NoRoom when it does not fit
BlockCopy PutLine(MergeCopy& m, uint8_t* dest, uint16_t room, Copied& c) {
  if (m.raw_table != nullptr && !TakeRawLine(*m.raw_table, {m.line.data(), m.line_size})) {
    return BlockCopy::Refused;
  }
  if (c.stored + m.line_size > room) return BlockCopy::NoRoom;
  std::copy_n(m.line.begin(), m.line_size, dest + c.stored);
  const FoundLineEnd found = LineEndAt({m.line.data(), m.line_size}, 0, m.line_size - 1);
  if (found.end == LineEnd::Lf || found.end == LineEnd::CrLf) {
    m.last_end = found.end;
    m.any_end = true;
  }
  c.stored = static_cast<uint16_t>(c.stored + m.line_size);
  m.line_size = 0;
  return BlockCopy::Used;
}

void TakeBytes(FileSlot& slot, size_t count) {
  slot.read_pointer = static_cast<uint16_t>(slot.read_pointer + count);
  slot.read_left = static_cast<uint16_t>(slot.read_left - count);
}

// the lines of the loaded ReadBlock into dest after the c.stored bytes there
// already; a line not ended carries on into the next block
BlockCopy CopyReadBlock(FileSlot& slot, uint8_t* dest, uint16_t room, MergeCopy& m, Copied& c) {
  const bool more_follow = !slot.Has(FileSlot::LastBlock);
  while (slot.read_left != 0) {
    const uint8_t* in = slot.ReadBlock.data() + slot.read_pointer;
    const LineDecoder::Step step =
        m.decoder.Feed(in, slot.read_left, more_follow, m.line.data() + m.line_size);
    TakeBytes(slot, step.used);
    m.line_size += step.made;
    if (step.stop == LineDecoder::Stop::NeedBytes) break;
    if (step.stop == LineDecoder::Stop::EndMark) {
      if (slot.read_left != 0 || (more_follow && slot.ReadPosition < slot.fcb.file_size)) {
        c.dropped = true;
      }
      return BlockCopy::EndMark;
    }
    const BlockCopy put = PutLine(m, dest, room, c);
    if (put != BlockCopy::Used) return put;
  }
  return BlockCopy::Used;
}

// the file's last line ends; one that had no end takes the end of the
// merged line before it, or the one the text gives a new line here
BlockCopy PutLastLine(CommandsContext& ed, MergeCopy& m, TextPos insert, uint8_t* dest,
                      uint16_t room, Copied& c) {
  m.line_size += m.decoder.Finish(m.line.data() + m.line_size);
  if (m.line_size == 0) return BlockCopy::Used;
  const FoundLineEnd found = LineEndAt({m.line.data(), m.line_size}, 0, m.line_size - 1);
  if (found.end == LineEnd::None) {
    LineEnd end = m.last_end;
    if (!m.any_end) end = EndForLineAt(ed, insert);
    m.line_size -= found.size;
    m.line_size += LineEndBytes(end, ed.session.line_marks, m.line.data() + m.line_size);
  }
  return PutLine(m, dest, room, c);
}

Copied CopyFile(CommandsContext& ed, uint8_t* dest, uint16_t room, Charset charset,
                TextPos insert, const MergedCharacters& settled) {
  FileSlot& slot = Auxiliary(ed);
  Copied c;
  c.characters = settled;
  c.end = settled.verdict;
  if (c.end != CopyEnd::Copied) return c;
  MergeCopy m{LineDecoder(charset == Charset::Utf8, false, ed.session.line_marks)};
  if (settled.active && charset == Charset::Utf8) m.decoder.UseTable(&c.characters.characters.table);
  if (settled.active && charset != Charset::Utf8) m.raw_table = &c.characters.characters.table;
  for (;;) {
    if (StopPending(ed)) {
      c.end = CopyEnd::Stopped;
      return c;
    }
    const BlockLoad load = LoadReadBlock(ed, SlotId::Auxiliary);
    if (load == BlockLoad::EndOfFile) break;
    if (load == BlockLoad::Failed) {
      c.end = CopyEnd::ReadFailed;
      return c;
    }
    const BlockCopy copied = CopyReadBlock(slot, dest, room, m, c);
    if (copied == BlockCopy::NoRoom || copied == BlockCopy::Refused) {
      c.end = copied == BlockCopy::NoRoom ? CopyEnd::NoRoom : CopyEnd::Refused;
      return c;
    }
    if (copied == BlockCopy::EndMark) break;
  }
  const BlockCopy last = PutLastLine(ed, m, insert, dest, room, c);
  if (last == BlockCopy::NoRoom) c.end = CopyEnd::NoRoom;
  if (last == BlockCopy::Refused) c.end = CopyEnd::Refused;
  const LineDecoder::Counts& counts = m.decoder.counts();
  if (counts.dropped != 0) c.dropped = true;
  c.splits = static_cast<uint16_t>(counts.splits);
  c.pieces = static_cast<uint16_t>(counts.pieces);
  return c;
}

// the rows from the merged lines on filled again (the cursor line, whose end
// may have changed, keeps its record, which took the new end)
void ShowMergedLines(CommandsContext& ed, TextPos insert) {
  const ScreenRow row = ed.text.CursorRow;
  const LineRecord* line = RowAt(ed, row).line;
  if (insert == kTextStart) {
    RebuildRows(ed, ScreenRow{1}, kTextStart);
  } else if (line != nullptr && line->Is(RecordKind::EndBar)) {
    RebuildRows(ed, row, insert);
  } else if (row < TextRows(ed)) {
    RebuildRows(ed, row + 1, insert);
  }
}

// why a copy was given up, where the critical-error box has not told it
void TellCopyEnd(CommandsContext& ed, CopyEnd end) {
  if (end == CopyEnd::NoRoom) ErrorMessage(ed, kNoFreeSpace);
  if (end == CopyEnd::Refused) ErrorMessage(ed, kRefusedMerge);
  if (end == CopyEnd::Unkept) ErrorMessage(ed, kUnkeptCharacterMessage);
}

void CommonMerge(CommandsContext& ed, const Word& name) {
  TextState& t = ed.text;
  TextBuffer& buf = t.buffer;
  FileSlot& slot = Auxiliary(ed);
  // a file an earlier merge left open at its end mark is closed first
  ResetSlot(ed, SlotId::Auxiliary);
  if (!ParseFileName(ed, name, slot)) return;

  ActivateFile(ed, slot.fcb);
  const DosResult found = ed.dos.FileSize(slot.fcb);
  if (RequestGivenUp(ed) || found == DosResult::DeviceError) return;
  if (found != DosResult::Ok) {
    ErrorMessage(ed, kFileNotFoundMessage);
    return;
  }
  const uint32_t size = slot.fcb.random_record;
  if (size >= kMaxMergeSize) {
    ErrorMessage(ed, kOver64K);
    return;
  }
  if (size >= static_cast<uint32_t>(buf.size - MinimumFree)) {
    ErrorMessage(ed, kExceedsMemory);
    return;
  }
  if (size >= buf.free_space) {
    ErrorMessage(ed, kNoFreeSpace);
    return;
  }
  const std::optional<TextPos> at = InsertionPosition(ed);
  if (!at) return;
  TextPos insert = *at;

  // asked before the merged lines would be the next piece of the line
  const std::optional<LineEnd> end_above = EndDueAbove(ed, insert);
  // and the real end of the line the output's open line goes on in
  const LineEnd first_line_end = RealLineEnd(ed, kTextStart);
  slot.Set(FileSlot::Assigned);
  if (!OpenSlot(ed, SlotId::Auxiliary)) return;
  // the merged file is read in a character set of its own
  const FileSurvey survey = SurveyFile(ed, slot);
  const Charset charset = survey.charset;
  const MergedCharacters settled = SettleCharacters(ed, survey);
  const uint16_t room = buf.free_space;
  // the gap takes the file's lines as they are read; what is left of it
  // closes again, and the whole of it when the copy was given up
  OpenGap(buf, insert, room, ChangeKind::File);
  const Copied copied =
      CopyFile(ed, buf.Overwrite(insert, room, ChangeKind::File).data(), room, charset, insert,
               settled);
  CloseSlot(ed, SlotId::Auxiliary);
  if (copied.end != CopyEnd::Copied) {
    CloseGap(buf, static_cast<TextPos>(insert + room), room, ChangeKind::File);
    TellCopyEnd(ed, copied.end);
    // a stop signal: the text as it was before the MERGE
    StopIfSignalled(ed);
    return;
  }
  CloseGap(buf, static_cast<TextPos>(insert + room), static_cast<uint16_t>(room - copied.stored),
           ChangeKind::File);
  TakeCharacters(ed, copied.characters.characters);
  // a continued line above the merged lines ends first
  const int ended = copied.stored > 0 ? EndLineAbove(ed, insert, end_above) : 0;
  if (insert == kTextStart && copied.stored > 0) EndOutputLine(ed, first_line_end);
  insert = static_cast<TextPos>(insert + ended);
  // a merge is a change of the text, an empty one too
  buf.SetTextModified(true);
  // pending line commands and the mark below keep naming their lines
  TakeTextChange(ed, {insert, 0, copied.stored, true});

  if (ed.profile.EditOption(edit_option::kAutoFormat) && AskYesNo(ed, kReformatMergedQuestion) &&
      copied.stored > 0) {
    FormatRange(ed, insert, static_cast<TextPos>(insert + copied.stored - 1),
                FormatKind::FormatMode);
  }

  ShowMergedLines(ed, insert);
  WarnSplitLines(ed, copied.splits);
  if (copied.pieces != 0) InfoMessage(ed, kPiecesMessage);
  if (copied.dropped) AskReply(ed, kDroppedWarningMessage);
}

}  // namespace

void MergeCommand(CommandsContext& ed) {
  if (!CommitOrRefuse(ed)) return;
  if (ReadOnlyRefused(ed)) return;
  if (ed.text.buffer.BelowMinimum) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  if (!OneName(ed)) return;
  CommonMerge(ed, ed.commands.words[2]);
}

void MergeFile(CommandsContext& ed, std::string_view name) {
  // the rows hold the line being edited: it goes into the text before the
  // text moves under it
  if (!CommitOrRefuse(ed)) return;
  std::array<uint8_t, kDataMacroDataSize> text{};
  const auto length = static_cast<uint16_t>(std::min(name.size(), text.size()));
  std::copy_n(name.begin(), length, text.begin());
  CommonMerge(ed, Word{text.data(), length});
}

void KeyMergeFileMacro(CommandsContext& ed) {
  const Profile& profile = ed.profile;
  const int macro = ed.ui.selected_macro;
  if (macro >= kDataMacroCount) return;
  const uint16_t length = std::min<uint16_t>(profile.MacroLength(macro), kDataMacroDataSize);
  MergeFile(ed, {reinterpret_cast<const char*>(profile.MacroData(macro)), length});
}

void MacroLoadCommand(CommandsContext& ed) {
  ResetSlot(ed, SlotId::Auxiliary);
  if (!OneName(ed)) return;
  FileSlot& slot = Auxiliary(ed);
  if (!ParseFileName(ed, ed.commands.words[2], slot)) return;
  slot.fcb.extension[0] = 'P';
  slot.fcb.extension[1] = 'R';
  slot.fcb.extension[2] = 'F';

  // looked up first to tell a missing file from one without macros
  TableFileLookup lookup;
  if (!OpenTableFile(ed, slot.fcb, lookup)) {
    ErrorMessage(ed, kFileNotFoundMessage);
    return;
  }
  const uint32_t size = slot.fcb.file_size;
  CloseTableFile(ed, slot.fcb, lookup);
  if (size != kProfileSize || !ReadProfileMacros(ed, slot.fcb)) {
    ErrorMessage(ed, kNoMacros);
    return;
  }
  ShortHighTone(ed);
}

}  // namespace scrivon
