#include "files/recovery.h"

namespace scrivon {

// until the dialogs exist, a full disk and a failed reopen simply fail the
// transfer; the slot and the text in the buffer are kept as they are

bool DiskFullRecovery(Editor&, SlotId) { return false; }

ReopenReply ReopenDialog(Editor&, SlotId) { return ReopenReply::Proceed; }

}  // namespace scrivon
