// What the screen layer works on: the machine's services, the records every
// layer reads (the session's modes and the options record), and the screen's
// own records. Each layer above extends it with its own records; the editor
// in core is the whole of them.
#pragma once

#include "screen/screen_state.h"
#include "screen/screen_ui_state.h"
#include "state/profile.h"
#include "state/session_state.h"

namespace scrivon {

class Console;
class Dos;
class PrinterPorts;
class ProgramCalls;
struct ProcessContext;

struct ScreenContext {
  ScreenContext(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc)
      : console(c), dos(d), printers(p), process(pc) {
    ShowTextTable();
  }
  ~ScreenContext() { HideTextTable(); }
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  Console& console;
  Dos& dos;
  PrinterPorts& printers;
  const ProcessContext& process;
  // the program above, installed where it is put together
  ProgramCalls* program = nullptr;

  SessionState session;
  Profile profile;
  ScreenState screen;
  ScreenUiState ui;

 private:
  // the console draws the text's table bytes from session.table
  void ShowTextTable();
  void HideTextTable();
};

// the text rows of the screen in use (rows 1 to TextRows)
inline int TextRows(const ScreenContext& ed) { return ed.screen.geometry.TextRows(); }
// the row the command line is drawn over
inline int CommandLineRow(const ScreenContext& ed) { return ed.screen.geometry.CommandRow(); }
// the message and key-label line; row 25 while a full screen is up
inline int MessageRow(const ScreenContext& ed) {
  return ed.screen.full_screen ? kScreenRows : ed.screen.geometry.MessageRow();
}
// a row of a panel over the bottom of the text area (`row` on the 25-row
// screen), kept at its distance from the last text row
inline int PanelRow(const ScreenContext& ed, int row) { return ed.screen.geometry.PanelRow(row); }

}  // namespace scrivon
