#pragma once

namespace scrivon {

// the options record, its byte image as kept in the profile file
struct Profile {};

}  // namespace scrivon
