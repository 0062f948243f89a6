// Calls that Emscripten's C library declares but does not have. A page or node runs one
// thread on what counts as one core, so the affinity mask is simply not known.
#include <sched.h>

#include <cerrno>

extern "C" {

int sched_getaffinity(pid_t, size_t, cpu_set_t*) {
  errno = ENOSYS;
  return -1;
}

int __sched_cpucount(size_t, const cpu_set_t*) { return 0; }

}
