#include "commands/file_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "commands/line_commands.h"
#include "files/device_errors.h"
#include "files/file_slot.h"
#include "files/hangup_save.h"
#include "platform/dos.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/tones.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kReadOnlyEnd = "File is READ-ONLY. Use QUIT command to terminate.\n";
constexpr Template kSaveAnyway = "File has NOT been modified. SAVE anyway?  {Y or N} \x10 \n";
constexpr Template kBakFailed =
    "Rename of input file to BAK FAILED. Output file saved as Filename.TMP. \n";
constexpr Template kRenameFailed =
    "Rename of final output file FAILED. Output file saved as Filename.TMP.\n";
constexpr Template kNotReplaced = "File NOT replaced. Output file saved as Filename.TMP.\n";
constexpr Template kQuitNoLonger = "File has been MODIFIED. QUIT no longer possible.\n";
constexpr Template kQuitAnyway = "File has been modified. QUIT anyway?  {Y or N} \x10 \n";
constexpr Template kInputNew = "Input file is NEW. Cannot be read.\n";
constexpr Template kInputAtEnd = "Input file is at END OF FILE.\n";
constexpr Template kAllRead = "Complete file has now been read.\n";
constexpr Template kPartRead = "Part of file has been read. More data remains.\n";
constexpr Template kOverlap = "PUT terminated by in-place OVERLAP.\n";
// Asked while the input's WritePosition is still 0. Once text has been written back there,
// QuitCommand refuses with kQuitNoLonger.
constexpr Template kNoLongerQuit =
    "QUIT will NO LONGER be possible if PUT command is executed. Proceed?  {Y or N} \x10 \n";
constexpr Template kExtractOpen =
    "Extract file already open. Want to close first?  {Y or N} \x10 \n";
constexpr Template kExtractExists =
    "Extract file already exists. Want to OVER WRITE?  {Y or N} \x10 \n";
constexpr Template kExtractNotOpen = "Extract file is NOT open.\n";
constexpr Template kLineNumber = "Current line is: XXXXX\n";

bool FileOption(const CommandsContext& ed, uint8_t bit) { return ed.profile.FileOption(bit); }
bool EditInPlace(const CommandsContext& ed) { return FileOption(ed, file_option::kEditInPlace); }

bool TextModified(const CommandsContext& ed) { return ed.text.buffer.TextModified(); }
const ParamList& Words(const CommandsContext& ed) { return ed.commands.words; }
FileSlot& Slot(CommandsContext& ed, SlotId id) { return ed.files.Slot(id); }

// the extract file gets its end mark and the slot is emptied of flags;
// whether it was reopened and closed
bool CloseExtract(CommandsContext& ed) {
  // The extract file is kept closed between uses, so it must be reopened before the end mark can
  // be written. The flags are cleared even if that fails, which leaves the slot free for another
  // EOPEN.
  const bool closed = EnsureOpen(ed, SlotId::Extract) && CloseWithEndMark(ed, SlotId::Extract);
  Slot(ed, SlotId::Extract).flags = 0;
  return closed;
}

// The part END and QUIT share. It runs after their last question, because cancelled line commands
// and a closed extract file are not brought back.
void EndFiles(CommandsContext& ed) {
  CancelAllLineCommands(ed);
  CloseSlot(ed, SlotId::Auxiliary);
  if (Slot(ed, SlotId::Extract).Has(FileSlot::Assigned)) CloseExtract(ed);
}

// a count word for GET, PUT and NEXT: every line for "*" and for 0
enum class CountWord : uint8_t { None, Given, Bad };
// The defaults stand for a command typed without a count: kind None and every line.
struct LineCount {
  CountWord kind = CountWord::None;
  uint16_t lines = kAllLines;
};
// Bad means that the message has been shown and the caller just returns. "GET 50" gives 50 lines,
// "GET 0" and "GET *" give kAllLines, and "GET 5 6" is refused.
LineCount ReadLineCount(CommandsContext& ed) {
  const ParamList& words = Words(ed);
  if (words.count < 2) return {};
  if (words.count > 2) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return {CountWord::Bad};
  }
  const auto count = ParsePositiveCount(ed, words[2]);
  if (!count) return {CountWord::Bad};
  if (count->all() || count->value == 0) return {CountWord::Given, kAllLines};
  return {CountWord::Given, count->value};
}

// a device error the user has given up in the critical-error box has been
// told already
bool Told(DosResult r) { return r == DosResult::DeviceError; }

// the end of END when the output went to NAME.TMP: the new text takes the
// name of the file it replaces (the input, or the file its link leads to),
// the old one kept as BAK or let go, the name never empty meanwhile
void ReplaceInput(CommandsContext& ed) {
  FileSlot& out = Slot(ed, SlotId::Output);
  // another program may have changed the file while END was writing
  const bool go_on = ConfirmInputUnchanged(ed);
  // The input is closed whatever the answer was, before its name is given to the new text.
  CloseSlot(ed, SlotId::Input);
  if (!go_on) {
    ErrorMessage(ed, kNotReplaced);
    return;
  }
  // The target has the output's drive and name with the extension set aside earlier: with "TXT"
  // kept, LETTER.TMP is to become LETTER.TXT. The handle is reset because the copy names a file
  // that is not open.
  FileControlBlock file = out.fcb;
  file.handle = -1;
  std::copy_n(out.kept_extension.begin(), 3, file.extension);
  ActivateFile(ed, out.fcb);
  switch (ed.dos.ReplaceBySaved(out.fcb, file, FileOption(ed, file_option::kBackupFile))) {
    case SaveResult::Saved:
    // Nothing is added for a device error, since the critical-error box has told the user already.
    case SaveResult::DeviceError: break;
    case SaveResult::BackupFailed: ErrorMessage(ed, kBakFailed); break;
    case SaveResult::ReplaceFailed: ErrorMessage(ed, kRenameFailed); break;
  }
  RequestGivenUp(ed);
}

// END copies the rest of the file with the change of the input asked about
struct SavingAll {
  FilesState& files;
  // The destructor lowers the flag again, so it holds just for the guard's scope, whichever way
  // that scope is left.
  explicit SavingAll(FilesState& f) : files(f) { files.SavingAll = true; }
  ~SavingAll() { files.SavingAll = false; }
  SavingAll(const SavingAll&) = delete;
  SavingAll& operator=(const SavingAll&) = delete;
};

// the FILES line: four labels, each with a 15-character field
constexpr int kFieldWidth = 15;
struct FilesLine {
  // Room for the whole line: a field takes 2 + 4 + 15 bytes and its label, so four fields with the
  // labels IN, ST, OUT and EXT make 84 + 10 = 94, and the line feed makes 95. A longer label or a
  // fifth field would be cut by Put.
  std::array<char, 96> bytes{};
  size_t size = 0;
  void Put(std::string_view s) {
    const size_t n = std::min(s.size(), bytes.size() - size);
    std::copy_n(s.begin(), n, bytes.begin() + size);
    size += n;
  }
  void Field(std::string_view label, std::string_view value) {
    // The sv suffix keeps the NUL as part of the text; from a plain literal the view would end
    // before it.
    Put("\x1b\x00"sv);
    Put(label);
    Put("\x1a \x1b\x01"sv);
    char field[kFieldWidth];
    std::fill_n(field, kFieldWidth, ' ');
    std::copy_n(value.begin(), std::min<size_t>(value.size(), kFieldWidth), field);
    Put({field, kFieldWidth});
  }
  void FileField(std::string_view label, const FileControlBlock& fcb) {
    // FormatFileName gets 15 bytes, of which 14 are shown; Field fills the last place with a
    // blank.
    uint8_t name[15];
    FormatFileName(fcb, name);
    Field(label, {reinterpret_cast<const char*>(name), 14});
  }
};

}  // namespace

void EndCommand(CommandsContext& ed) {
  if (ed.profile.ReadOnly()) {
    ErrorMessage(ed, kReadOnlyEnd);
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  if (!TextModified(ed) && !AskYesNo(ed, kSaveAnyway)) return;
  if (!ConfirmInputUnchanged(ed)) return;
  EndFiles(ed);
  const FileSlot& in = Slot(ed, SlotId::Input);
  const FileSlot& out = Slot(ed, SlotId::Output);
  bool written = false;
  {
    const SavingAll saving(ed.files);
    written = WriteRestOfFile(ed);
  }
  if (written) {
    if (!in.Has(FileSlot::NewFile) && EditInPlace(ed)) {
      CloseWithEndMark(ed, SlotId::Input);
    } else {
      written = EnsureOpen(ed, SlotId::Output) && CloseWithEndMark(ed, SlotId::Output);
      if (written && out.Has(FileSlot::InterimOutput)) ReplaceInput(ed);
    }
  }
  if (!written) {
    // the user ended the session in the disk-full, reopen or device-error
    // dialog: the text is kept in a SAV file, never dropped in silence
    const bool quit_refused = EditInPlace(ed) && in.WritePosition != 0;
    if (quit_refused || !KeepGivenUpText(ed)) {
      // QUIT refuses (the session goes on with the text), or the files
      // hold the text
      ed.text.buffer.SetTextModified(false);
      QuitCommand(ed);
      return;
    }
    ed.text.buffer.SetTextModified(false);
    EndFiles(ed);
    CloseSlot(ed, SlotId::Input);
    // the output has been removed, or holds what the SAV file lacks
    ResetSlot(ed, SlotId::Output);
    ed.session.edit_mode = EditMode::Options;
    return;
  }
  // the output is the user's file now
  ed.files.OutputCreated = false;
  ed.dos.Unwatch();
  ed.session.edit_mode = EditMode::Options;
}

void QuitCommand(CommandsContext& ed) {
  // changes that could not be stored still count as changes
  const bool modified = !CommitWindow(ed) || TextModified(ed);
  const FileSlot& in = Slot(ed, SlotId::Input);
  if (!ed.profile.ReadOnly()) {
    if (EditInPlace(ed) && in.WritePosition != 0) {
      ErrorMessage(ed, kQuitNoLonger);
      return;
    }
    const bool new_and_empty = in.Has(FileSlot::NewFile) && ed.text.buffer.text_end == kTextStart;
    if (modified && !new_and_empty && !AskYesNo(ed, kQuitAnyway)) return;
  }
  EndFiles(ed);
  CloseSlot(ed, SlotId::Input);
  if (!EditInPlace(ed) && !ed.profile.ReadOnly()) {
    FileSlot& out = Slot(ed, SlotId::Output);
    CloseWithEndMark(ed, SlotId::Output);
    ActivateFile(ed, out.fcb);
    ed.dos.Delete(out.fcb);
    ed.files.OutputCreated = false;
    ed.dos.Unwatch();
  }
  ed.session.edit_mode = EditMode::Options;
}

void GetCommand(CommandsContext& ed) {
  const FileSlot& in = Slot(ed, SlotId::Input);
  if (in.Has(FileSlot::NewFile)) {
    ErrorMessage(ed, kInputNew);
    return;
  }
  if (in.Has(FileSlot::AtEnd)) {
    ErrorMessage(ed, kInputAtEnd);
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  const LineCount count = ReadLineCount(ed);
  if (count.kind == CountWord::Bad) return;
  if (!ConfirmInputUnchanged(ed)) return;

  TextState& text = ed.text;
  const LineRecord* last_row = RowAt(ed, ScreenRow{TextRows(ed)}).line;
  const bool end_visible = last_row == nullptr || last_row == &text.EndOfTextBar;
  const LineRecord* first_row = RowAt(ed, ScreenRow{1}).line;
  const TextPos old_end = text.buffer.text_end;

  ReadInputLines(ed, count.lines);
  InfoMessage(ed, in.Has(FileSlot::AtEnd) ? kAllRead : kPartRead);

  if (ed.files.NextInProgress || !end_visible) return;
  if (first_row == &text.StartOfTextBar) {
    RebuildRows(ed, ScreenRow{1}, kTextStart);
  } else if (IsTextLine(first_row)) {
    RebuildRows(ed, ScreenRow{1}, first_row->text_position);
  } else if (first_row == &text.EndOfTextBar && text.buffer.text_end != old_end) {
    // only the END bar was shown: the window opens on the lines just read
    RebuildRows(ed, ScreenRow{1}, old_end);
  }
}

bool PutLines(CommandsContext& ed) {
  FilesState& files = ed.files;
  TextState& text = ed.text;
  const bool read_only = ed.profile.ReadOnly();
  if (!read_only) {
    if (files.WriterCaughtUp) {
      ErrorMessage(ed, kOverlap);
      return false;
    }
    if (EditInPlace(ed) && files.Input().WritePosition == 0) {
      if (AskReply(ed, kNoLongerQuit) != 'Y') return false;
      ed.text.buffer.SetTextModified(true);
    }
    if (!CommitOrRefuse(ed)) return false;
  }

  TextPos end = text.buffer.text_end;
  const ParamList& words = Words(ed);
  if (words.count < 2) {
    const LineRecord* line = RowAt(ed, text.CursorRow).line;
    if (IsTextLine(line)) {
      end = SkipLinesForward(ed.text.buffer, line->text_position, 1).position;
    } else if (line != &text.EndOfTextBar) {
      ErrorMessage(ed, kNotAllowedMessage);
      return false;
    }
  } else {
    const LineCount count = ReadLineCount(ed);
    if (count.kind == CountWord::Bad) return false;
    if (count.lines != kAllLines)
      end = SkipLinesForward(ed.text.buffer, kTextStart, count.lines).position;
  }

  if (read_only) {
    CloseGap(ed.text.buffer, end, static_cast<uint16_t>(end - kTextStart), ChangeKind::File);
    ForgetUndoHistory(ed);
  } else if (!WriteOutputLines(ed, end)) {
    ed.text.buffer.SetTextModified(false);
    QuitCommand(ed);
    // QUIT may refuse (text already written back in place): the window
    // then shows the text that is left
    if (ed.session.edit_mode != EditMode::Options && !files.NextInProgress) {
      RebuildRows(ed, ScreenRow{1}, kTextStart);
    }
    return true;
  } else if (files.WriterCaughtUp) {
    InfoMessage(ed, kOverlap);
  }
  if (!files.NextInProgress) RebuildRows(ed, ScreenRow{1}, kTextStart);
  return true;
}

void PutCommand(CommandsContext& ed) { PutLines(ed); }

void NextCommand(CommandsContext& ed) {
  FilesState& files = ed.files;
  // NEXT reads on: a changed input is asked about before anything is put
  const FileSlot& in = files.Input();
  if (!in.Has(FileSlot::AtEnd) && !ConfirmInputUnchanged(ed)) return;
  // Tells PutLines and GetCommand to leave the rows alone. Both return to this function on every
  // path, so the flag is lowered again at its end.
  files.NextInProgress = true;
  // a failed write may have ended the session through QUIT: nothing more
  // is read then
  if (PutLines(ed) && ed.session.edit_mode != EditMode::Options) {
    // GET reads the same words as PUT did: "NEXT 100" puts 100 lines and then reads 100. Without a
    // count, PUT stops after the cursor line and GET reads all it can.
    GetCommand(ed);
    // Done here even when GET returned early, at the end of the input for instance, because
    // PutLines left the rows showing the old text.
    RebuildRows(ed, ScreenRow{1}, kTextStart);
    ed.text.CursorRow = ScreenRow{1};
  }
  files.NextInProgress = false;
}

void ExtractOpenCommand(CommandsContext& ed) {
  FileSlot& extract = Slot(ed, SlotId::Extract);
  if (extract.Has(FileSlot::Assigned)) {
    if (!AskYesNo(ed, kExtractOpen)) return;
    CloseExtract(ed);
  }
  ResetSlot(ed, SlotId::Extract);
  const ParamList& words = Words(ed);
  if (words.count < 2) {
    ErrorMessage(ed, kNameRequiredMessage);
    return;
  }
  if (words.count > 2) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return;
  }
  if (!ParseFileName(ed, words[2], extract)) return;
  DirectoryEntry found;
  ActivateFile(ed, extract.fcb);
  const DosResult r = ed.dos.SearchFirst(extract.fcb, found);
  // a search given up in the critical-error box creates nothing
  if (Told(r)) return;
  // Only a file that was found is asked about; the other results left at this point go straight on
  // to creating it.
  if (r == DosResult::Ok && !AskYesNo(ed, kExtractExists)) return;
  // Set before the file is created and taken back if that fails, so FILES and ECLOSE then treat
  // the extract file as not open.
  extract.Set(FileSlot::Assigned);
  if (!CreateSlot(ed, SlotId::Extract)) {
    extract.flags = 0;
    return;
  }
  // CloseExtract reopens the file when its end mark is due.
  CloseBetweenSegments(ed, SlotId::Extract);
  ShortHighTone(ed);
}

void ExtractCloseCommand(CommandsContext& ed) {
  if (!Slot(ed, SlotId::Extract).Has(FileSlot::Assigned)) {
    ErrorMessage(ed, kExtractNotOpen);
    return;
  }
  if (CloseExtract(ed)) ShortHighTone(ed);
}

void FilesCommand(CommandsContext& ed) {
  const FilesState& files = ed.files;
  const FileSlot& in = files.Input();
  const FileSlot& out = files.Output();
  const FileSlot& extract = files.Slot(SlotId::Extract);
  const bool read_only = ed.profile.ReadOnly();
  const bool new_file = in.Has(FileSlot::NewFile);
  FilesLine line;

  if (new_file) {
    line.Field("IN", "New File");
  } else {
    line.FileField("IN", in.fcb);
  }

  char states[kFieldWidth];
  size_t n = 0;
  // Appends without a bounds check: "EOF ", "EIP ", "R/O " and "U8" make 14 of the 15 characters,
  // so another word would need a larger array.
  auto state = [&](std::string_view word) {
    std::copy(word.begin(), word.end(), states + n);
    n += word.size();
  };
  if (!new_file) {
    if (in.Has(FileSlot::AtEnd)) state("EOF ");
    if (in.Has(FileSlot::KeptOpen)) state("EIP ");
    if (read_only) state("R/O ");
  }
  // the text is read and written as UTF-8 (a new file's too)
  if (ed.session.charset == Charset::Utf8) state("U8");
  line.Field("ST", {states, n});

  // Text written in place or by way of an interim file ends up under the input's name, so that
  // name is shown as the output.
  if (!new_file && (in.Has(FileSlot::KeptOpen) || out.Has(FileSlot::InterimOutput))) {
    line.FileField("OUT", in.fcb);
  } else if (!new_file && read_only) {
    line.Field("OUT", "None");
  } else {
    line.FileField("OUT", out.fcb);
  }

  if (extract.Has(FileSlot::Assigned)) {
    line.FileField("EXT", extract.fcb);
  } else {
    line.Field("EXT", "None");
  }
  line.Put("\n");
  // The length is passed along because the line has NUL bytes inside it.
  InfoMessage(ed, {line.bytes.data(), line.size});
}

void LineNumberCommand(CommandsContext& ed) {
  if (!CommitOrRefuse(ed)) return;
  const LineRecord* line = RowAt(ed, ed.text.CursorRow).line;
  if (!IsTextLine(line)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  const uint8_t* bytes = ed.text.buffer.Data();
  const auto ends = std::count(bytes, bytes + line->text_position, kLineFeed);
  MessageBuffer message(kLineNumber);
  message.FillNumber(static_cast<uint16_t>(ends + 1));
  InfoMessage(ed, message.text());
}

// The result is 0 whether END finished or was refused; edit_mode tells which.
int EndKey(CommandsContext& ed) {
  EndCommand(ed);
  return 0;
}

int QuitKey(CommandsContext& ed) {
  QuitCommand(ed);
  return 0;
}

}  // namespace scrivon
