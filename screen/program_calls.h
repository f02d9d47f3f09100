// What the layers below ask of the program put together above them: the
// editor implements it once, and every layer reaches it through the screen's
// context. A context made for one layer alone (a test of that layer) has no
// program above it, and nothing is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos.h"

namespace scrivon {

struct LineRecord;
struct ScreenGeometry;
struct TextChange;
enum class FunctionId : uint8_t;

class ProgramCalls : public CriticalErrorHandler {
 public:
  // runs the handler of a key function: its small result, nothing when the
  // function has no handler
  virtual std::optional<int> RunFunction(FunctionId function) = 0;
  // brings the enabled keys up to date with a change made since they were
  // last looked at (the change keys follow the free space); before a key is
  // read and before the key labels are drawn
  virtual void RefreshKeys() = 0;
  // a line record in a screen list, drawn at its row as the text area would
  virtual void DrawRecord(const LineRecord& record, int row) = 0;
  // the console's size changed from `before`: the screen drawn above is laid
  // out again
  virtual void LayOutAfterResize(const ScreenGeometry& before) = 0;
  // the text changed: what names a line by its position follows
  virtual void LinesShifted(const TextChange& change) = 0;
  // the line is going away: what is pending on it goes with it
  virtual void LineGoing(const LineRecord& line) = 0;
  // the text of the line command pending on the line as typed; empty when
  // none
  virtual std::string_view PendingText(const LineRecord& line) = 0;
  // whether runs of glyphs in the text held (stored or being edited) would
  // spell characters kept as UTF-8 bytes, were the text to keep them
  virtual bool TextSpellsCharacters() = 0;

 protected:
  ProgramCalls() = default;
  ProgramCalls(const ProgramCalls&) = default;
  ProgramCalls& operator=(const ProgramCalls&) = default;
  ~ProgramCalls() = default;
};

}  // namespace scrivon
