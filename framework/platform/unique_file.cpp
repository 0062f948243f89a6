// New files of unique names beside a target, on every system: the same loop over the
// platform's own UniqueName and Open.
#include <fcntl.h>

#include <cerrno>
#include <string>

#include "framework/platform/platform.h"

namespace fw::platform {

int CreateUnique(const char* target, std::string* path) {
  // mkstemp's own mode (0600) would make a new board private; O_EXCL with random names gives
  // the same guarantee and the usual mode.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = UniqueName(target, "");
    const int fd = Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      *path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace fw::platform
