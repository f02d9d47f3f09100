#pragma once

namespace scrivon {

// the four file slots and their transfer blocks
struct FilesState {};

}  // namespace scrivon
