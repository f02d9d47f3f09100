#pragma once

namespace scrivon {

// display, driver cursor, message line, command line, key sets
struct ScreenState {};

}  // namespace scrivon
