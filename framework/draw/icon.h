// What an HICON points at: an icon resource of the program, drawn at its 32 x 32 size by
// CDC::DrawIcon and at 16 x 16 in captions.
#pragma once

#include "framework/resources.h"

namespace fw {

struct Icon {
  const IconResource* resource = nullptr;
};

}  // namespace fw
