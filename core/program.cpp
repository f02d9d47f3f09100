#include "core/program.h"

namespace scrivon {
int RunProgram(const ProcessContext&, Console&, const ProgramHooks*) { return kExitOk; }
}  // namespace scrivon
