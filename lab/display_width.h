// How wide text shows on a terminal, apart from the command line's parser (lab/options.h),
// so that a caller needs none of its headers.
#pragma once

#include <cstddef>
#include <string>

namespace lab {

// Columns a terminal gives the text: two for a wide (Japanese) character.
std::size_t DisplayWidth(const std::string& utf8);

}  // namespace lab
