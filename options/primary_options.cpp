#include "options/primary_options.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_parse.h"
#include "files/device_errors.h"
#include "files/file_slot.h"
#include "files/printer_table.h"
#include "files/profile_file.h"
#include "files/session_files.h"
#include "options/macro_screen.h"
#include "options/option_screen.h"
#include "options/options_context.h"
#include "options/profile_options.h"
#include "options/tabs_mask_screen.h"
#include "platform/dos.h"
#include "platform/letter_case.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/number_field.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "text/buffer_memory.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kNoTmp = "File extension TMP is NOT ALLOWED.\n"sv;
constexpr Template kOutputRequired = "Output File REQUIRED with NEW Input File.\n"sv;
constexpr Template kOverWrite =
    "Output file already exists. Want to OVER WRITE?  {Y or N} \x10 \n"sv;
constexpr Template kCaution = "CAUTION: Conflicting Options have been CHANGED.\n"sv;

constexpr std::string_view kLeaveBlank = "Leave blank for NEW file.\n"sv;
// The sv literal takes its length from the source text, so the zero byte in the middle does not
// cut the note short, as it would through a plain char pointer.
constexpr std::string_view kNewFile =
    "\x1B\x05 NEW FILE \x1B\x00    A new file will be created.\n"sv;
constexpr std::string_view kSizeText = "File Size =         Bytes \n"sv;
constexpr int kSizeDigitsAt = 11;
constexpr std::string_view kListReady = "Press \x1B\x05 F7 \x1B\x00 to list files\n"sv;
constexpr std::string_view kListInvalid = "Current list specification is INVALID\n"sv;
// Indexed by the number of a ProfileStatus, so the texts have to stay in the order of its
// enumerators.
constexpr std::array<std::string_view, 4> kProfileStatus = {
    "Profile will be created if modified.\n"sv,
    "Options set from this profile.\n"sv,
    "Options set to default values.\n"sv,
    "Options set from prior session.\n"sv,
};

// rows of the fields; every field starts in column 27, every status text in
// column 43
constexpr int kInputRow = 7;
constexpr int kOutputRow = 9;
constexpr int kProfileRow = 11;
constexpr int kListRow = 14;
constexpr int kDiskRow = 16;
constexpr uint8_t kFieldColumn = 27;
constexpr uint8_t kStatusColumn = 43;
constexpr uint8_t kNameWidth = 15;
constexpr uint8_t kDiskWidth = 2;

// The values index kFields and the kRows table in ShowFieldText and select the cases of
// FieldRecord; a new field or a changed order has to be carried into each of them.
enum Field : int8_t { kInput, kOutput, kProfile, kList, kDisk, kFieldCount };

constexpr RowText kBoxBottom = BoxBottom(" Primary Options ");

constexpr std::string_view kInputLabel = "INPUT FILE \xCD\xCD\xCD\x10\n"sv;
constexpr std::string_view kOutputLabel = "OUTPUT FILE \xCD\xCD\x10\n"sv;
constexpr std::string_view kProfileLabel = "PROFILE FILE \xCD\x10\n"sv;
constexpr std::string_view kListLabel = "LIST FILES \xCD\xCD\xCD\x10\n"sv;
constexpr std::string_view kDiskLabel = "DEFAULT DISK \xCD\x10\n"sv;

// The items keep views of row texts, which works because those texts are constants with static
// storage and outlive every drawing of the screen.
constexpr ScreenItem kFixedItems[] = {
    TemplateItem(1, 1, kBoxTop.view()),         TemplateItem(1, 2, kBoxSide.view()),
    TemplateItem(1, 3, kBoxTitle.view()),       TemplateItem(1, 4, kBoxSide.view()),
    TemplateItem(1, 5, kBoxBottom.view()),      TemplateItem(11, kInputRow, kInputLabel),
    TemplateItem(11, kOutputRow, kOutputLabel), TemplateItem(11, kProfileRow, kProfileLabel),
    TemplateItem(11, kListRow, kListLabel),     TemplateItem(11, kDiskRow, kDiskLabel),
    TemplateItem(1, 24, kSeparatorBar.view()),
};

PrimaryOptionsState& Primary(OptionsContext& ed) { return ed.options.primary; }
FilesState& Files(OptionsContext& ed) { return ed.files; }
Profile& Options(OptionsContext& ed) { return ed.profile; }

// The disk field is the default case, so an index outside the enumeration would edit the disk
// record instead of failing.
LineRecord& FieldRecord(OptionsContext& ed, int index) {
  PrimaryOptionsState& p = Primary(ed);
  switch (index) {
    case kInput: return p.input_field;
    case kOutput: return p.output_field;
    case kProfile: return p.profile_field;
    case kList: return p.list_field;
    default: return p.disk_field;
  }
}

bool Showing(const OptionsContext& ed) {
  return ed.options.showing == OptionScreen::PrimaryOptions;
}

// Both ends are included. The cursor is set once and PutCell moves it along, so nothing else may
// move the cursor inside the loop.
void BlankCells(OptionsContext& ed, int row, int from, int to) {
  SetCursor(ed, row, from);
  for (int c = from; c <= to; ++c) PutCell(ed, ' ', attr::kNormal);
}

// Takes column before row, as TemplateItem does, while SetCursor and BlankCells take the row
// first; swapped arguments would still compile.
void DrawTemplateAt(OptionsContext& ed, int column, int row, std::string_view text) {
  SetCursor(ed, row, column);
  PutTemplate(ed, text);
}

// For a size the view points into p.size_text, so it shows whatever FormatSize wrote last and must
// not outlive the state. NewFile also ends up with the blank-field text, which the callers do not
// draw in that case.
std::string_view InputStatusText(const PrimaryOptionsState& p) {
  return p.input_status == InputStatus::Size
             ? std::string_view(p.size_text.data(), kSizeText.size())
             : kLeaveBlank;
}

std::string_view ListStatusText(const PrimaryOptionsState& p) {
  return p.list_valid ? kListReady : kListInvalid;
}

std::string_view ProfileStatusText(const PrimaryOptionsState& p) {
  return kProfileStatus[static_cast<size_t>(p.profile_status)];
}

// the INPUT FILE row from the field on: the field, and either the NEW FILE
// note over it or the status beside it
void DrawInputRow(OptionsContext& ed) {
  if (!Showing(ed)) return;
  PrimaryOptionsState& p = Primary(ed);
  // Blanking starts at the field and not at the status column, because the NEW FILE note begins in
  // column 27 and runs past column 43. A shorter text drawn later would otherwise leave the end of
  // the note standing.
  BlankCells(ed, kInputRow, kFieldColumn, kOptionScreenColumns);
  DrawField(ed, p.input_field, kInputRow);
  if (p.input_status == InputStatus::NewFile) {
    DrawTemplateAt(ed, kFieldColumn, kInputRow, kNewFile);
  } else {
    DrawTemplateAt(ed, kStatusColumn, kInputRow, InputStatusText(p));
  }
}

void DrawStatus(OptionsContext& ed, int row, std::string_view text) {
  if (!Showing(ed)) return;
  BlankCells(ed, row, kStatusColumn, kOptionScreenColumns);
  DrawTemplateAt(ed, kStatusColumn, row, text);
}

// The status is stored before the row is drawn, since DrawInputRow reads it back to choose the
// text. While another screen shows, just the stored value changes, and RunPrimaryOptionsScreen
// picks it up when it builds its items.
void SetInputStatus(OptionsContext& ed, InputStatus status) {
  Primary(ed).input_status = status;
  DrawInputRow(ed);
}

void SetProfileStatus(OptionsContext& ed, ProfileStatus status) {
  Primary(ed).profile_status = status;
  DrawStatus(ed, kProfileRow, ProfileStatusText(Primary(ed)));
}

void SetListStatus(OptionsContext& ed, bool valid) {
  Primary(ed).list_valid = valid;
  DrawStatus(ed, kListRow, ListStatusText(Primary(ed)));
}

// The record is changed even when the screen is not showing. The input field goes through
// DrawInputRow because its row also carries the status, which blanking the row would lose.
void ShowFieldText(OptionsContext& ed, int index, std::string_view text) {
  LineRecord& record = FieldRecord(ed, index);
  SetFieldText(record, text);
  if (!Showing(ed)) return;
  if (index == kInput) {
    DrawInputRow(ed);
  } else {
    constexpr int kRows[] = {kInputRow, kOutputRow, kProfileRow, kListRow, kDiskRow};
    DrawField(ed, record, kRows[index]);
  }
}

// a file's name as the fields show it: "B:LETTER.TXT"
struct NameText {
  uint8_t bytes[15];
  std::string_view view() const {
    // The longest name takes 14 cells: 2 for the drive, 8 for the name, 1 for the point and 3 for
    // the extension. The view leaves out the fifteenth byte and trailing blanks, so it can be put
    // into a field as it is.
    size_t n = 14;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return {reinterpret_cast<const char*>(bytes), n};
  }
};

NameText NameOf(const FileControlBlock& fcb) {
  NameText t;
  FormatFileName(fcb, t.bytes);
  return t;
}

// NAME.TMP is the name an interim output is written under, so CheckInput and CheckOutput refuse
// this extension for the user's own files.
bool IsTmp(const FileControlBlock& fcb) { return std::memcmp(fcb.extension, "TMP", 3) == 0; }

// the field's text parsed into `fcb`, as the user spelled it; false after
// the message that says why not
bool ParseNameField(OptionsContext& ed, const LineRecord& field, FileControlBlock& fcb,
                    bool refuse_tmp) {
  const FieldText text = ReadFieldText(field);
  const ParsedName parsed = ed.dos.ParseFileName(text.view(), fcb, TypedSpelling::Keep);
  // On a false result `fcb` may already be partly filled. Callers therefore parse into a local
  // block and copy it to the slot after success.
  if (!NamesOneFile(ed, parsed, fcb)) return false;
  if (refuse_tmp && IsTmp(fcb)) {
    ErrorMessage(ed, kNoTmp);
    return false;
  }
  return true;
}

enum class Lookup : uint8_t { Found, Missing, DeviceError };

Lookup LookUp(OptionsContext& ed, const FileControlBlock& fcb, DirectoryEntry& entry) {
  ActivateFile(ed, fcb);
  const DosResult r = ed.dos.SearchFirst(fcb, entry);
  // A request that was given up counts as a device error whatever SearchFirst returned, so this
  // test has to come before the result is read as found or missing.
  if (RequestGivenUp(ed) || r == DosResult::DeviceError) return Lookup::DeviceError;
  return r == DosResult::Ok ? Lookup::Found : Lookup::Missing;
}

// In the block 0 means the default drive and 1 means A, while CurrentDrive counts from 0; hence
// the added 1. With B current, CurrentDrive gives 1 and a block without a drive yields 2, the same
// as one that names B, so SameFile finds LETTER.TXT and B:LETTER.TXT equal.
uint8_t RealDrive(const OptionsContext& ed, const FileControlBlock& fcb) {
  return fcb.drive != 0 ? fcb.drive : static_cast<uint8_t>(ed.dos.CurrentDrive() + 1);
}

// the host file a name leads to (a symbolic link followed); none for a
// missing name or anything but a plain file
std::optional<FileIdentity> NamedIdentity(OptionsContext& ed, const FileControlBlock& fcb) {
  HostFacts facts;
  ActivateFile(ed, fcb);
  const DosResult r = ed.dos.Examine(fcb, facts);
  RequestGivenUp(ed);
  if (r != DosResult::Ok || facts.kind != HostFacts::Kind::Regular) return std::nullopt;
  return facts.identity;
}

// the output names the input's own file: the default drive counts as the
// drive it is, and another hard link of the file or a symbolic link to it
// is the file too, so that two ways to one file are never taken for two
// files (the output would be created over the input being read)
bool SameFile(OptionsContext& ed, const FileControlBlock& a, const FileControlBlock& b) {
  if (RealDrive(ed, a) == RealDrive(ed, b) && std::memcmp(a.name, b.name, 8) == 0 &&
      std::memcmp(a.extension, b.extension, 3) == 0) {
    return true;
  }
  const std::optional<FileIdentity> first = NamedIdentity(ed, a);
  return first && first == NamedIdentity(ed, b);
}

// The digits fill eight cells from the right, starting at kSizeDigitsAt. A size of 1234 first
// becomes 00001234, and the last loop turns the leading zeros into blanks. That loop stops before
// the eighth cell, so an empty file still shows one 0.
void FormatSize(PrimaryOptionsState& p, uint32_t size) {
  std::copy(kSizeText.begin(), kSizeText.end(), p.size_text.begin());
  char* digits = p.size_text.data() + kSizeDigitsAt;
  for (int i = 7; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + size % 10);
    size /= 10;
  }
  for (int i = 0; i < 7 && digits[i] == '0'; ++i) digits[i] = ' ';
}

void ClearProfileSlot(OptionsContext& ed) { Files(ed).profile_slot = ProfileSlot{}; }

// The options in force come from the previous session when OptionsEntry is 2; the status text
// shown without a profile name has to say so.
ProfileStatus NoProfileStatus(const OptionsContext& ed) {
  return ed.options.OptionsEntry == 2 ? ProfileStatus::PriorSession : ProfileStatus::Defaults;
}

// step 3 of the PROFILE FILE check, for the name in the profile slot
void ReadNamedProfile(OptionsContext& ed) {
  // Reading replaces the options in force, so what was derived from the old ones is renewed here:
  // the buffer reserve, both other option screens and the conflict check. If nothing could be
  // read, none of that is touched and the name stays for a profile to be created.
  if (ReadProfile(ed)) {
    // the reserve in force follows the profile's
    SetReserve(ed.text.buffer, Options(ed).ReserveKb());
    RefreshProfileOptions(ed);
    RefreshTabsMask(ed);
    // The profile just read may bring back Read Only, Edit-in-Place or Backup File although the
    // named files rule them out, so the check runs again after the read.
    ConflictCheck(ed);
    SetProfileStatus(ed, ProfileStatus::FromProfile);
  } else {
    SetProfileStatus(ed, ProfileStatus::WillBeCreated);
  }
}

// the default profile name (from the input, or the output for a new input)
// in the PROFILE FILE field, and read
void UseDefaultProfile(OptionsContext& ed) {
  // The name has to be built first, because both the field text and the read take it from the
  // profile slot.
  BuildDefaultProfileName(ed);
  ShowFieldText(ed, kProfile, NameOf(Files(ed).profile_slot.fcb).view());
  ReadNamedProfile(ed);
}

bool CheckInput(OptionsContext& ed, const FieldEdit& edit) {
  FilesState& f = Files(ed);
  FileSlot& in = f.Input();
  if (edit.erased) {
    // the slot goes with the name, so that EDIT never opens a file the
    // screen no longer shows
    ShowFieldText(ed, kInput, {});
    ResetSlot(ed, SlotId::Input);
    SetInputStatus(ed, InputStatus::LeaveBlank);
    ConflictCheck(ed);
    return true;
  }
  // The old input is given up before the new text is looked at. If the new name then fails, no
  // input is assigned and EDIT stays disabled, instead of the session opening a file the field no
  // longer names.
  if (in.Has(FileSlot::Assigned)) {
    ResetSlot(ed, SlotId::Input);
    SetInputStatus(ed, InputStatus::LeaveBlank);
    ConflictCheck(ed);
  }
  const FieldText text = ReadFieldText(edit.record);
  if (text.empty()) {
    in.Set(FileSlot::Assigned | FileSlot::NewFile);
    SetInputStatus(ed, InputStatus::NewFile);
  } else {
    // The name is parsed into a local block and reaches the slot only after the file was found, so
    // a rejected name leaves the slot unassigned.
    FileControlBlock fcb;
    if (!ParseNameField(ed, edit.record, fcb, true)) return false;
    DirectoryEntry entry;
    // A missing file and a device error both end here, with the cursor kept in the field by the
    // false result.
    if (LookUp(ed, fcb, entry) != Lookup::Found) {
      ErrorMessage(ed, kFileNotFoundMessage);
      return false;
    }
    in.fcb = fcb;
    in.Set(FileSlot::Assigned);
    FormatSize(Primary(ed), entry.size);
    SetInputStatus(ed, InputStatus::Size);
  }
  ConflictCheck(ed);
  // A new input has no name to derive a profile name from; CheckOutput does this step once the
  // output is named.
  if (!in.Has(FileSlot::NewFile)) UseDefaultProfile(ed);
  if (!f.Output().Has(FileSlot::Assigned)) {
    // With no output yet, the input's text is offered as the output. Marking the field as typed
    // has it checked when the cursor leaves it, and accepting LETTER.TXT there makes ConflictCheck
    // treat the output as the input's own file. For a new input the text is empty, and so the
    // output field is too.
    ShowFieldText(ed, kOutput, text.view());
    MarkFieldTyped(Primary(ed).output_field);
  }
  return true;
}

bool CheckOutput(OptionsContext& ed, const FieldEdit& edit) {
  FilesState& f = Files(ed);
  FileSlot& out = f.Output();
  const bool input_new = f.Input().Has(FileSlot::NewFile);
  // As in CheckInput, the old slot is cleared first, so the early returns below leave no output
  // assigned.
  if (out.Has(FileSlot::Assigned)) {
    ResetSlot(ed, SlotId::Output);
    ConflictCheck(ed);
  }
  if (edit.erased) {
    ShowFieldText(ed, kOutput, {});
    return true;
  }
  const FieldText text = ReadFieldText(edit.record);
  if (text.empty()) {
    // A new input has no file that the text could go back to, so the output must be named. With an
    // existing input the field may stay empty, which ConflictCheck accepts for Read Only.
    if (input_new) {
      ErrorMessage(ed, kOutputRequired);
      return false;
    }
    return true;
  }
  FileControlBlock fcb;
  if (!ParseNameField(ed, edit.record, fcb, true)) return false;
  out.fcb = fcb;
  DirectoryEntry entry;
  // Overwriting is confirmed at this point just for a new input. An existing input may be the very
  // file named here, so the name is taken without a question and StartEditing asks if it is a
  // different one.
  if (LookUp(ed, fcb, entry) != Lookup::Found) {
    out.Set(FileSlot::NewFile);
  } else if (input_new && !AskYesNo(ed, kOverWrite)) {
    ResetSlot(ed, SlotId::Output);
    return true;
  }
  out.Set(FileSlot::Assigned);
  ConflictCheck(ed);
  // A profile the user has already named is kept; the default name fills in only where the slot is
  // free.
  if (!f.profile_slot.Has(FileSlot::Assigned) && input_new) UseDefaultProfile(ed);
  return true;
}

bool CheckProfile(OptionsContext& ed, const FieldEdit& edit) {
  const FieldText text = ReadFieldText(edit.record);
  if (edit.erased || text.empty()) {
    // Clearing the name leaves the option values as they are; just the slot, the field and the
    // status text change.
    ClearProfileSlot(ed);
    ShowFieldText(ed, kProfile, {});
    SetProfileStatus(ed, NoProfileStatus(ed));
    return true;
  }
  ProfileSlot& slot = Files(ed).profile_slot;
  FileControlBlock fcb;
  // TMP is allowed for a profile, hence the false; a profile is not written under the interim
  // name.
  if (!ParseNameField(ed, edit.record, fcb, false)) return false;
  slot.fcb = fcb;
  slot.flags = FileSlot::Assigned;
  ReadNamedProfile(ed);
  return true;
}

// "C:*.*": the current drive and every name
struct DefaultPattern {
  std::array<char, 5> bytes{'A', ':', '*', '.', '*'};
  std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

DefaultPattern CurrentDrivePattern(const OptionsContext& ed) {
  DefaultPattern p;
  // CurrentDrive counts from 0, so drive 1 gives "B:*.*".
  p.bytes[0] = static_cast<char>('A' + ed.dos.CurrentDrive());
  return p;
}

// the pattern from the LIST FILES text; false after its message
bool SetPattern(OptionsContext& ed, std::string_view text) {
  FilesState& f = Files(ed);
  // The flag is dropped before parsing, so that a rejected text does not leave the former pattern
  // in use behind an INVALID status.
  f.search_pattern_set = false;
  FileControlBlock fcb;
  const ParsedName parsed = ed.dos.ParseFileName(text, fcb);
  bool ok = true;
  // The drive is tested before the name, so a text wrong in both gets the message about the drive.
  if (parsed.result == ParseResult::InvalidDrive) {
    ErrorMessage(ed, kInvalidDriveMessage);
    ok = false;
  } else if (fcb.name[0] == ' ') {
    ErrorMessage(ed, kInvalidNameMessage);
    ok = false;
  } else {
    f.search_pattern = fcb;
    f.search_pattern_set = true;
  }
  SetListStatus(ed, ok);
  return ok;
}

bool CheckList(OptionsContext& ed, const FieldEdit& edit) {
  if (edit.erased) ShowFieldText(ed, kList, CurrentDrivePattern(ed).view());
  // The temporary text lives until the end of this whole expression, which keeps the view valid
  // throughout SetPattern.
  return SetPattern(ed, ReadFieldText(edit.record).view());
}

void ShowCurrentDrive(OptionsContext& ed) {
  const char drive[2] = {static_cast<char>('A' + ed.dos.CurrentDrive()), ':'};
  ShowFieldText(ed, kDisk, {drive, 2});
}

bool CheckDisk(OptionsContext& ed, const FieldEdit& edit) {
  const FieldText typed = ReadFieldText(edit.record);
  const char c = typed.empty() ? ' ' : typed.bytes[0];
  const int drive = ToUpperCase(c) - 'A';
  if (drive >= 0 && drive < ed.files.DriveCount) {
    ed.dos.SelectDrive(static_cast<uint8_t>(drive));
  } else {
    ErrorMessage(ed, kInvalidDriveMessage);
  }
  ShowCurrentDrive(ed);
  return true;
}

// The entries follow the Field enumeration. The first and third links lead to the next field and
// wrap from the disk to the input; the second leads back and ends at the input, which has kNoField
// there.
constexpr std::array<OptionField, kFieldCount> kFields = {{
    {kInputRow, CheckInput, kOutput, kNoField, kOutput, kNoField, kNoField},
    {kOutputRow, CheckOutput, kProfile, kInput, kProfile, kNoField, kNoField},
    {kProfileRow, CheckProfile, kList, kOutput, kList, kNoField, kNoField},
    {kListRow, CheckList, kDisk, kProfile, kDisk, kNoField, kNoField},
    {kDiskRow, CheckDisk, kInput, kList, kInput, kNoField, kNoField},
}};

constexpr OptionFieldScreen kScreen{kFields, FieldRecord};

// the row of the printer name and of the buffer size
struct InfoRows {
  RowText printer;
  RowText buffer;
};

// The rows are built once per visit to the screen and hand out views of themselves, so the caller
// has to keep the result alive while the items are in use.
InfoRows MakeInfoRows(const OptionsContext& ed) {
  InfoRows rows;
  rows.printer.Put("Current Printer Type is ");
  rows.printer.Attr(attr::kBright);
  rows.printer.Put(PrinterName(ed.files));
  rows.printer.Put('\n');
  std::array<char, 5> digits{};
  FormatNumber5(ed.text.buffer.size, digits);
  rows.buffer.Put("Text Buffer Size is ");
  rows.buffer.Attr(attr::kBright);
  rows.buffer.Put({digits.data(), digits.size()});
  rows.buffer.Attr(attr::kNormal);
  rows.buffer.Put(" Characters\n");
  return rows;
}

// a failed open or create: the slot cleared, to be named again
void DropSlot(OptionsContext& ed, SlotId id) {
  // Marking the field as typed has its text checked again when the cursor leaves it, although the
  // user did not change it. ConflictCheck comes last because it reads the cleared slot.
  ResetSlot(ed, id);
  MarkFieldTyped(id == SlotId::Input ? Primary(ed).input_field : Primary(ed).output_field);
  ConflictCheck(ed);
}

// the first time the screen is shown (also after a start from the command
// line that Re-Cycle brings here): the field records, the pattern and the
// drive, and the options RESETP goes back to
void SetUpFields(OptionsContext& ed) {
  PrimaryOptionsState& p = Primary(ed);
  // Later calls change nothing. In particular DefaultOptions keeps the options of the first call,
  // even after a profile has been read over them.
  if (p.prepared) return;
  p.prepared = true;
  InitFieldRecord(p.input_field, kFieldColumn, kNameWidth, false);
  InitFieldRecord(p.output_field, kFieldColumn, kNameWidth, false);
  InitFieldRecord(p.profile_field, kFieldColumn, kNameWidth, false);
  InitFieldRecord(p.list_field, kFieldColumn, kNameWidth, true);
  InitFieldRecord(p.disk_field, kFieldColumn, kDiskWidth, true);
  // The pattern needs a name of its own here, because both calls below use views into it. The
  // records are initialised above, before any text goes into them.
  const DefaultPattern pattern = CurrentDrivePattern(ed);
  SetFieldText(p.list_field, pattern.view());
  SetPattern(ed, pattern.view());
  ShowCurrentDrive(ed);
  Profile& profile = Options(ed);
  std::copy_n(profile.bytes.begin(), kProfileOptionsSize, profile.DefaultOptions.begin());
}

}  // namespace

void PreparePrimaryOptions(OptionsContext& ed) {
  SetUpFields(ed);
  PrimaryOptionsState& p = Primary(ed);
  // leaving the empty INPUT FILE field names a new file
  MarkFieldTyped(p.input_field);
  p.input_status = InputStatus::LeaveBlank;
  p.profile_status = ProfileStatus::Defaults;
  RefreshProfileOptions(ed);
  RefreshTabsMask(ed);
  ed.options.edit_allowed = false;
  ed.options.during_session = false;
}

// The field texts are set without drawing, since RunPrimaryOptionsScreen builds the whole screen
// afterwards. The options themselves are kept from the session, as the PriorSession status says.
void PrepareReturnToPrimary(OptionsContext& ed) {
  SetUpFields(ed);
  PrimaryOptionsState& p = Primary(ed);
  FilesState& f = Files(ed);
  const FileSlot& in = f.Input();
  const FileSlot& out = f.Output();
  if (!Options(ed).ReadOnly()) {
    // The output's name is taken if it was a file of its own. Without an output, or with an
    // interim one, the text belongs to the input's name. After Read Only nothing was written and
    // the field keeps its text.
    const bool use_input = !out.Has(FileSlot::Assigned) || out.Has(FileSlot::InterimOutput);
    SetFieldText(p.input_field, NameOf(use_input ? in.fcb : out.fcb).view());
  }
  // whichever name it shows is checked again before it is used
  MarkFieldTyped(p.input_field);
  // The slots may be cleared only now, because the name above is read from them.
  ResetSlot(ed, SlotId::Input);
  ResetSlot(ed, SlotId::Output);
  ClearProfileSlot(ed);
  SetFieldText(p.output_field, {});
  SetFieldText(p.profile_field, {});
  p.input_status = InputStatus::LeaveBlank;
  p.profile_status = ProfileStatus::PriorSession;
  ed.options.edit_allowed = false;
  ed.options.during_session = false;
  RefreshProfileOptions(ed);
}

void RunPrimaryOptionsScreen(OptionsContext& ed) {
  PrimaryOptionsState& p = Primary(ed);
  const InfoRows info = MakeInfoRows(ed);
  // The note and the status share the row, so both are always in the list and exactly one of them
  // is hidden.
  const uint8_t new_file_kind = p.input_status == InputStatus::NewFile
                                    ? screen_item::kTemplate
                                    : screen_item::kTemplate | screen_item::kHidden;
  const uint8_t status_kind = p.input_status == InputStatus::NewFile
                                  ? screen_item::kTemplate | screen_item::kHidden
                                  : screen_item::kTemplate;
  const ScreenItem items[] = {
      RecordItem(kInputRow, p.input_field),
      {status_kind, kStatusColumn, kInputRow, InputStatusText(p), nullptr},
      {new_file_kind, kFieldColumn, kInputRow, kNewFile, nullptr},
      RecordItem(kOutputRow, p.output_field),
      RecordItem(kProfileRow, p.profile_field),
      TemplateItem(kStatusColumn, kProfileRow, ProfileStatusText(p)),
      RecordItem(kListRow, p.list_field),
      TemplateItem(kStatusColumn, kListRow, ListStatusText(p)),
      RecordItem(kDiskRow, p.disk_field),
      TemplateItem(24, 21, info.printer.view()),
      TemplateItem(22, 22, info.buffer.view()),
  };
  // The array has room for the fixed items, the items above and the closing null pointer that ends
  // the list. A further item in either table enlarges it by itself.
  std::array<const ScreenItem*, std::size(kFixedItems) + std::size(items) + 1> list{};
  size_t n = 0;
  for (const ScreenItem& item : kFixedItems) list[n++] = &item;
  for (const ScreenItem& item : items) list[n++] = &item;
  list[n] = nullptr;
  ShowOptionScreen(ed, list.data());
  RunFieldEditor(ed, kScreen, kInput);
}

// Works from the slots and the options alone, so it can be called after a change to either. It has
// to follow the change: EDIT is enabled or disabled from what it finds.
void ConflictCheck(OptionsContext& ed) {
  if (DuringSession(ed)) return;
  FilesState& f = Files(ed);
  Profile& profile = Options(ed);
  const FileSlot& in = f.Input();
  FileSlot& out = f.Output();
  bool changed = false;
  // Records a change only if the option was on, so the CAUTION message does not appear when
  // nothing was in conflict.
  auto switch_off = [&](uint8_t bit) {
    if (!profile.FileOption(bit)) return;
    profile.SetFileOption(bit, false);
    changed = true;
  };
  bool allowed = false;
  if (!in.Has(FileSlot::Assigned)) {
    allowed = false;
  } else if (!out.Has(FileSlot::Assigned)) {
    // Without an output, editing is possible just for an existing file opened Read Only, since
    // nothing has to be written.
    allowed = !in.Has(FileSlot::NewFile) && profile.ReadOnly();
  } else {
    switch_off(file_option::kReadOnly);
    // The flag may stem from an earlier pair of names, so it is cleared before the two files are
    // compared anew.
    out.Clear(FileSlot::InterimOutput);
    if (!in.Has(FileSlot::NewFile) && SameFile(ed, in.fcb, out.fcb)) {
      out.Set(FileSlot::InterimOutput);
    } else {
      // Edit-in-Place and Backup File make sense only while input and output are the same file.
      // Input A.TXT with output B.TXT therefore loses both options, whereas A.TXT for both keeps
      // them.
      switch_off(file_option::kEditInPlace);
      switch_off(file_option::kBackupFile);
    }
    allowed = true;
  }
  SetEditAllowed(ed, allowed);
  if (changed) {
    RefreshProfileOptions(ed);
    InfoMessage(ed, kCaution);
  } else {
    RestoreRow25(ed);
  }
}

namespace {

// opens an existing input for the session (in place, or to be read into an
// output beside it) and locks it when the session may change it; false when
// it cannot be opened
bool OpenInputToEdit(OptionsContext& ed, bool& output_exists, bool& output_needed) {
  FilesState& f = Files(ed);
  const Profile& profile = Options(ed);
  FileSlot& in = f.Input();
  FileSlot& out = f.Output();
  // a file or directory the user may not write: read only, or in place
  if (out.Has(FileSlot::InterimOutput)) ApplyInputAccess(ed);
  bool in_place = profile.FileOption(file_option::kEditInPlace);
  const bool opened = in_place ? OpenSlotInPlace(ed, SlotId::Input) : OpenSlot(ed, SlotId::Input);
  if (!opened) {
    DropSlot(ed, SlotId::Input);
    return false;
  }
  RespellProfileAfterInput(ed);
  // an output whose name has come to lead to the input since it was
  // checked is the input named again: the file held open is compared
  if (output_exists) {
    const std::optional<FileIdentity> input = ed.dos.Identity(in.fcb);
    if (input && input == NamedIdentity(ed, out.fcb)) {
      out.Clear(FileSlot::NewFile);
      out.Set(FileSlot::InterimOutput);
      output_exists = false;
    }
  }
  // a session that may change the text locks it before any NAME.TMP is
  // judged; another session's file is only read
  if (!profile.ReadOnly() && !LockEditedFile(ed, SlotId::Input)) {
    in.Clear(FileSlot::KeptOpen);
    in_place = false;
  }
  if (in_place) {
    // the name a disk-full recovery writes the rest under is NAME.TMP,
    // never the input's own
    if (out.Has(FileSlot::InterimOutput)) UseInterimName(ed);
    output_needed = false;
  } else if (profile.ReadOnly()) {
    output_needed = false;
  }
  return true;
}

// creates the output the session writes (NAME.TMP, or a file of its own
// after OVER WRITE?) and locks a new file's; false when there is none to
// create or the user or the disk refuses it
bool CreateOutputToEdit(OptionsContext& ed, bool output_exists, bool& output_needed) {
  FilesState& f = Files(ed);
  FileSlot& in = f.Input();
  FileSlot& out = f.Output();
  if (!out.Has(FileSlot::Assigned)) {
    CloseSlot(ed, SlotId::Input);
    return false;
  }
  if (out.Has(FileSlot::InterimOutput)) {
    UseInterimName(ed);
    // a NAME.TMP this run did not make is kept, and the user told
    const std::string kept = KeepForeignInterim(ed);
    if (!kept.empty()) SetStartNotice(ed.files, kept.substr(0, kept.size() - 2) + "\n");
  } else if (output_exists && !AskYesNo(ed, kOverWrite)) {
    DropSlot(ed, SlotId::Output);
    CloseSlot(ed, SlotId::Input);
    return false;
  }
  if (!CreateSlot(ed, SlotId::Output)) {
    DropSlot(ed, SlotId::Output);
    CloseSlot(ed, SlotId::Input);
    return false;
  }
  if (in.Has(FileSlot::NewFile) && !LockEditedFile(ed, SlotId::Output)) output_needed = false;
  return true;
}

}  // namespace

bool StartEditing(OptionsContext& ed) {
  FilesState& f = Files(ed);
  const Profile& profile = Options(ed);
  FileSlot& in = f.Input();
  FileSlot& out = f.Output();
  if (!in.Has(FileSlot::Assigned)) return false;
  bool output_needed = true;
  DirectoryEntry entry;
  bool output_exists = out.Has(FileSlot::Assigned) && !out.Has(FileSlot::InterimOutput) &&
                       LookUp(ed, out.fcb, entry) == Lookup::Found;
  // a file another session edits is never overwritten: this session only
  // reads (and takes no lock of its own)
  if (output_exists && !profile.ReadOnly() && OutputEditedElsewhere(ed)) output_needed = false;
  if (!in.Has(FileSlot::NewFile) && !OpenInputToEdit(ed, output_exists, output_needed)) {
    return false;
  }
  if (output_needed && !CreateOutputToEdit(ed, output_exists, output_needed)) return false;
  Options(ed).SetWord(profile_offset::kMacroCount, CountDefinedMacros(ed.profile));
  WriteProfile(ed);
  AllocateTextBuffer(ed);
  if (output_needed) {
    CloseBetweenSegments(ed, SlotId::Output);
  } else {
    CloseSlot(ed, SlotId::Output);
  }
  if (!profile.FileOption(file_option::kReadInput)) CloseSlot(ed, SlotId::Input);
  ed.session.edit_mode = EditMode::Text;
  return true;
}

}  // namespace scrivon
