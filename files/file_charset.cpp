/*
 * Settles whether a text is read as UTF-8 or Cp437 and passes the outcome to the slot and the
 * session. ChooseCharsets has to run first, because Utf8Allowed answers from the setting and
 * locale it stores. SurveyInput runs SurveyFile over the open input and copies the result out.
 * ChooseTextCharset goes that way only for an existing input that is not yet surveyed and not read
 * at once; the slot's surveyed flag spares a second pass.
 */
#include "files/file_charset.h"

#include <algorithm>
#include <string>

#include "files/files_context.h"
#include "files/text_encoding.h"
#include "files/unread_copy.h"
#include "platform/process_context.h"
#include "screen/text_bytes.h"

namespace scrivon {
namespace {

bool SameWord(std::string_view a, std::string_view b) {
  // Setting bit 0x20 folds letter case and leaves the hyphen and digits as they are; words of
  // different length never match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// the locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and
// LANG that is set names it ("C.UTF-8", "en_GB.utf8")
bool Utf8Locale(const ProcessContext& process) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::string value = process.Env(name);
    // The first variable that is not empty decides alone: LC_ALL=C gives false even when LANG is
    // en_GB.UTF-8.
    if (value.empty()) continue;
    const size_t dot = value.find('.');
    if (dot == std::string::npos) return false;
    const std::string_view codeset = std::string_view(value).substr(dot + 1);
    // A modifier is cut off, so "de_DE.UTF-8@euro" is compared as "UTF-8".
    const std::string_view bare = codeset.substr(0, codeset.find('@'));
    return SameWord(bare, "UTF-8") || SameWord(bare, "utf8");
  }
  return false;
}

void ClearTextTable(FilesContext& ed) {
  ed.session.table.Clear();
  ed.session.keeps_sequences = false;
  ed.session.glyph_runs_spell = false;
}

// the last byte of the open file is a 0x1A
bool EndsWithEndMark(const FilesContext& ed, const FileSlot& slot) {
  if (slot.fcb.file_size == 0) return false;
  uint8_t last = 0;
  return ed.dos.Look(slot.fcb, slot.fcb.file_size - 1, &last, 1) == 1 && last == kEndMark;
}

}  // namespace

bool Utf8Allowed(const FilesState& files) {
  return files.charset_setting == CharsetSetting::Utf8 ||
         (files.charset_setting == CharsetSetting::Auto && files.utf8_locale);
}

void ChooseCharsets(FilesContext& ed, std::string_view setting) {
  FilesState& files = ed.files;
  files.charset_setting = SameWord(setting, "utf8")    ? CharsetSetting::Utf8
                          : SameWord(setting, "cp437") ? CharsetSetting::Cp437
                                                       : CharsetSetting::Auto;
  files.utf8_locale = Utf8Locale(ed.process);
}

FileSurvey SurveyFile(FilesContext& ed, const FileSlot& slot, UnchangedBytes* unchanged) {
  FilesState& files = ed.files;
  if (!Utf8Allowed(files)) return {};
  CharacterTally& tally = files.survey_tally;
  // The tally is kept in FilesState between surveys, so counts of an earlier file must go first.
  tally.Clear();
  Utf8Survey survey(&tally);
  uint8_t* block = files.survey_block.data();
  for (uint64_t offset = 0;;) {
    const size_t got = ed.dos.Look(slot.fcb, offset, block, kSurveyBlockSize);
    if (got == 0) break;
    // Taken before the UTF-8 check, so that the block which ends the survey is still counted in
    // Taken().
    if (unchanged != nullptr) unchanged->Take(block, got);
    if (!survey.Take(block, got)) break;
    offset += got;
  }
  // Text that is not accepted as UTF-8 falls back to the defaults: Cp437 and an empty table.
  if (!survey.Finish()) return {};
  return {Charset::Utf8, tally.Table(), tally.KeepsSequences(), survey.GlyphRunsSpell()};
}

void SurveyInput(FilesContext& ed) {
  FilesState& files = ed.files;
  FileSlot& slot = files.Input();
  slot.surveyed = true;
  UnchangedBytes unchanged;
  const FileSurvey survey = SurveyFile(ed, slot, &unchanged);
  slot.charset = survey.charset;
  // the same pass finds which bytes would not come back, when it reads the
  // whole file
  slot.unchanged_known = unchanged.Taken() >= slot.fcb.file_size;
  // Read separately from the file's end, since the survey may stop early or not run at all.
  const bool final_mark = EndsWithEndMark(ed, slot);
  const uint64_t until = unchanged.ChangedUntil();
  // A final 0x1A does not count as a changed byte here: if a 100-byte file ends in one and
  // ChangedUntil() is 100, ChangedBefore() is stored instead.
  slot.changed_until = static_cast<uint32_t>(
      final_mark && until == slot.fcb.file_size ? unchanged.ChangedBefore() : until);
  ed.session.charset = slot.charset;
  ed.session.table = survey.table;
  ed.session.keeps_sequences = survey.keeps_sequences;
  ed.session.glyph_runs_spell = survey.glyph_runs_spell;
  if (files.line_ends_follow_input) files.end_mark = final_mark;
}

void ChooseTextCharset(FilesContext& ed) {
  FilesState& files = ed.files;
  FileSlot& in = files.Input();
  if (in.Has(FileSlot::NewFile)) {
    ed.session.charset = Utf8Allowed(files) ? Charset::Utf8 : Charset::Cp437;
    // a new file's lines end LF
    ed.text.first_line_end = LineEnd::Lf;
    ClearTextTable(ed);
    return;
  }
  if (in.surveyed) {
    // the table its survey made stands
    ed.session.charset = in.charset;
    return;
  }
  // the last text's table is not this one's
  ClearTextTable(ed);
  // EnsureOpen leaves the slot's read position alone, so the first segment still starts where it
  // should.
  if (!ed.profile.FileOption(file_option::kReadInput) && EnsureOpen(ed, SlotId::Input)) {
    SurveyInput(ed);
    if (!in.Has(FileSlot::KeptOpen)) CloseSlot(ed, SlotId::Input);
  }
}

}  // namespace scrivon
