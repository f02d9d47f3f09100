// The state record of a run and the running program that owns it.
// Each layer's functions take that layer's context (or a narrower record);
// core's take the whole.
#pragma once

#include <cstdint>

#include "options/options_context.h"
#include "screen/program_calls.h"

namespace scrivon {

// the single record of a run: every layer's records, composed, with the
// machine's services they are read and written through
struct EditorState : OptionsContext {
  using OptionsContext::OptionsContext;

  // the BIOS equipment word as found at entry, put back at exit
  uint16_t saved_equipment_word = 0;
};

struct Editor;

// what the lower layers ask of the program, answered by the layers above
// them with the whole editor
class EditorCalls final : public ProgramCalls {
 public:
  explicit EditorCalls(Editor& ed) : ed_(ed) {}

  DeviceAnswer OnCriticalError(const DeviceError& error) override;
  std::optional<int> RunFunction(FunctionId function) override;
  void RefreshKeys() override;
  void DrawRecord(const LineRecord& record, int row) override;
  void LayOutAfterResize(const ScreenGeometry& before) override;
  void LinesShifted(const TextChange& change) override;
  void LineGoing(const LineRecord& line) override;
  std::string_view PendingText(const LineRecord& line) override;
  bool TextSpellsCharacters() override;

 private:
  Editor& ed_;
};

// the state record as the program runs it: made with the calls and tables
// through which the lower layers reach the upper ones installed
struct Editor : EditorState {
  Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc);

  EditorCalls calls{*this};
};

}  // namespace scrivon
