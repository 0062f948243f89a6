// The browser backend: each top-level window is a canvas on the page (framework/web/desktop.js),
// drawn nearest-neighbour at an integer number of device pixels per logical pixel. Input comes
// from the page's pointer and keyboard listeners and a hidden text field at the caret for
// input methods; the framework waits by handing control back to the browser (ASYNCIFY) until
// an event or a timer wakes it. A page can also play timed input with its clock stopped and
// moved by the steps (Play), so a test reaches a late moment of a game at once.
#pragma once

#include <memory>

#include "framework/backend/backend.h"

namespace fw::web {

std::unique_ptr<Backend> OpenWebBackend();

}  // namespace fw::web
