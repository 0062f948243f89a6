// The page's entry point: runs the application on the browser backend and tells the page
// when it has ended. The board lives in the page's folder /board, which the page fills from
// and keeps in browser storage (page.js).
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/raster.h"
#include "framework/web/stored_files.h"
#include "framework/web/web_backend.h"

namespace {
EM_JS(void, JsEnded, (int status), { Module.page.ended(status); });
}  // namespace

int main() {
  std::string hint;
  if (!fw::Font::JapaneseFontAvailable(&hint)) {
    std::fprintf(stderr, "poterin: no Japanese font. %s\n", hint.c_str());
    JsEnded(1);
    return 1;
  }
  fw::SetFileSystem(&fw::web::StoredFileSystem());
  std::unique_ptr<fw::Backend> backend = fw::web::OpenWebBackend();
  fw::SetBackend(backend.get());
  const int status = fw::RunApplication();
  fw::SetBackend(nullptr);
  JsEnded(status);
  return status;
}
