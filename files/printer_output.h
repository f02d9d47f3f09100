// Everything sent to the printer: text characters with their blanking,
// translation and box-drawing rules, control sequences of the printer
// table, the dialog for a printer out of paper or not answering, readying
// the forms and the printer, overprinting, and graphic printing through a
// graphic table. Operations that send report false when the user cancelled
// in the printer-error dialog.
#pragma once

#include <cstdint>

namespace scrivon {

struct FilesContext;
struct PrinterModes;

// a byte of text: tab, tab fill and 0x02 as blanks; nothing while pages are
// skipped or on a tag-only line; translated when the table says so; a byte
// of the box-drawing range marks the line
bool SendCharacter(FilesContext& ed, uint8_t byte);
// bytes as they stand (nothing while pages are skipped)
bool SendBytes(FilesContext& ed, const uint8_t* bytes, uint16_t count);
// the sequence in the printer table's slot at `offset`
bool SendSlot(FilesContext& ed, uint16_t offset);
// the new-line, carriage-return and form-feed sequences
bool SendNewLine(FilesContext& ed);
bool SendFormFeed(FilesContext& ed);

// units one line feed moves in these modes
uint16_t LineAdvance(const FilesContext& ed, const PrinterModes& modes);
// the current modes' advance taken as the line advance
void RecomputeLineAdvance(FilesContext& ed);

// asks for forms unless they are ready (always when forced), then
// initialises the printer with the default modes of the options; always
// completes
void MakeReady(FilesContext& ed, bool force);

// the O tag: the text printed over the last characters of the line
bool Overprint(FilesContext& ed, const uint8_t* text, uint16_t count);

// graphic printing needs a graphic table and a printer table that allows it
bool GraphicPrintingAvailable(const FilesContext& ed);
bool GraphicPrintingOn(const FilesContext& ed);
// the G tag: on (collection emptied), or flushed and off
bool ToggleGraphicPrinting(FilesContext& ed);
// a text byte collected at line column `column`; flushed when the graphic
// line is full
bool CollectGraphicCharacter(FilesContext& ed, uint8_t byte, uint16_t column);
// the collected characters sent as one bit-image run
bool FlushGraphicCharacters(FilesContext& ed);

// at program exit: the printer of the Printer Unit option is reset when a
// print run set it up
void ResetPrinterAtExit(FilesContext& ed);

}  // namespace scrivon
