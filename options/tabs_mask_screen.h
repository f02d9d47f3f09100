// The Tabs & Mask Options screen: the tab stops and the input mask, in two
// fields wider than the screen.
#pragma once

#include "text/line_record.h"

namespace scrivon {

struct OptionsContext;
struct FieldEdit;

// the screen's records: the two fields and the column ruler above each
struct TabsMaskState {
  LineRecord stops_field;
  LineRecord mask_field;
  LineRecord ruler;
};

// the stops row drawn from the tab fill table and the mask field from the
// input mask; redrawn when the screen is showing
void RefreshTabsMask(OptionsContext& ed);

// shows the screen and edits its fields until a key function switches
// screens
void RunTabsMaskScreen(OptionsContext& ed);

// the validators: an erased stops field brings back the stops every 8
// columns, any other gives a stop at each non-blank position from column 2;
// the mask becomes the field's characters (none when erased or empty)
bool ValidateTabStops(OptionsContext& ed, const FieldEdit& edit);
bool ValidateInputMask(OptionsContext& ed, const FieldEdit& edit);

}  // namespace scrivon
