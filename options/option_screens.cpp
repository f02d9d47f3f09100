/*
 * Leads into the option screens, before editing through RunPrimaryOptions and from a session
 * through RunOptionScreensFrom, and shows the title screen. Both ways run RunOptionScreenLoop;
 * during_session in the shared options state decides which keys it offers. The session's keys,
 * MenusKey and FilesKey, redraw and reformat the text once the screens are left.
 */
#include "options/option_screens.h"

#include "commands/formatting.h"
#include "options/option_screen.h"
#include "options/options_context.h"
#include "options/primary_options.h"
#include "platform/console.h"
#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "screen/tones.h"
#include "text/command_line.h"
#include "text/key_functions.h"
#include "text/tab_fill.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

// the box: 38 columns wide from column 21, rows 15 to 19, the name centred
// in row 17; the version line at column 14 of row 24
constexpr char kBoxTop[] =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n";
constexpr char kBoxSide[] = "\xBA                                    \xBA\n";
// The two attribute switches take no column: 1 + 15 + 7 + 14 + 1 = 38, as wide as the other rows.
constexpr char kBoxName[] = "\xBA               \x1B\x01Scrivon\x1B\x00              \xBA\n";
constexpr char kBoxBottom[] =
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n";
constexpr char kVersionLine[] =
    "\x1B\x05Scrivon Full-Screen Text Editor  Version 1.11  for Linux terminals\n";

// The lengths come from sizeof less the closing null because kBoxName holds a zero byte as an
// attribute index; a search for the null would cut row 17 short.
constexpr ScreenItem kTitleItems[] = {
    TemplateItem(21, 15, {kBoxTop, sizeof kBoxTop - 1}),
    TemplateItem(21, 16, {kBoxSide, sizeof kBoxSide - 1}),
    TemplateItem(21, 17, {kBoxName, sizeof kBoxName - 1}),
    TemplateItem(21, 18, {kBoxSide, sizeof kBoxSide - 1}),
    TemplateItem(21, 19, {kBoxBottom, sizeof kBoxBottom - 1}),
    TemplateItem(14, 24, {kVersionLine, sizeof kVersionLine - 1}),
};
constexpr const ScreenItem* kTitleScreen[] = {&kTitleItems[0], &kTitleItems[1], &kTitleItems[2],
                                              &kTitleItems[3], &kTitleItems[4], &kTitleItems[5],
                                              nullptr};

}  // namespace

void RunPrimaryOptions(OptionsContext& ed) {
  RunOptionScreenLoop(ed, OptionScreen::PrimaryOptions);
  DisableFunction(ed, FunctionId::Edit);
  // Cleared so that the next run offers EDIT only after a conflict check of its own.
  ed.options.edit_allowed = false;
  ShowKeySet(ed, 0);
  RestoreRow25(ed);
}

void ShowTitleScreen(OptionsContext& ed) {
  DrawScreen(ed, kTitleScreen);
  ShortLowTone(ed);
  ed.console.Pause(2000);
}

void RunOptionScreensFrom(OptionsContext& ed, OptionScreen first) {
  OptionScreensState& o = ed.options;
  // Must be set before the loop starts: it selects the key masks, and without it ReturnKey would
  // set the session's edit mode to Exit.
  o.during_session = true;
  RunOptionScreenLoop(ed, first);
  o.during_session = false;
  EnterFullScreen(ed, false);
  // options changed on the screens show in the status fields at once
  SetSessionStatusFields(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
}

int MenusKey(OptionsContext& ed) {
  RunOptionScreensFrom(ed, OptionScreen::ProfileOptions);
  RedrawTextArea(ed);
  // The margins may have been changed on the screens.
  ReformatAfterMargins(ed);
  return 0;
}

int FilesKey(OptionsContext& ed) {
  // the list has nothing to show until a pattern is set (LIST FILES, DIR)
  if (!ed.files.search_pattern_set) {
    ErrorMessage(ed, kNoFileSpecificationMessage);
    return 0;
  }
  RunOptionScreensFrom(ed, OptionScreen::DirectoryList);
  RedrawTextArea(ed);
  ReformatAfterMargins(ed);
  return 0;
}

}  // namespace scrivon
