#pragma once

namespace scrivon {

// search state, line commands pending, command words
struct CommandsState {};

}  // namespace scrivon
