// The file layer of a page whose files live in browser storage, which every tab of the
// origin shares (stored_files.cpp).
#pragma once

#include "framework/file.h"

namespace fw::web {

// Every open, replace and removal of a file is told to the page's Module.files (when the page
// has one), which keeps the files it stores in step with browser storage: a file is read
// again from storage as it is opened, and a file renamed into place is stored before the
// rename counts. A lock is a Web Lock named by the locked file's path, so a save in one tab
// waits for a save of the same file in any other.
FileSystem& StoredFileSystem();

}  // namespace fw::web
