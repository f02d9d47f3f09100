#include "core/program.h"

#include "platform/console.h"

namespace scrivon {

int RunProgram(const ProcessContext&, Console&) { return kExitOk; }

int Main(int, char**) { return kExitOk; }

}  // namespace scrivon
