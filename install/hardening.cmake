# Debian's hardening flags for everything that goes into the programs: fortified libc calls,
# the stack protector, read-only relocations bound at start. Taken from dpkg-buildflags when
# it is there, without its -O and -g (the build type chooses those) and its -ffile-prefix-map
# (a debugger in the build tree wants the real paths). Only for native Linux builds: the
# sanitizers bring their own checks and clash with _FORTIFY_SOURCE, and the cross builds'
# linkers take no -z options.
option(POTERIN_HARDEN "Build with the hardening flags of dpkg-buildflags" ON)
find_program(POTERIN_DPKG_BUILDFLAGS dpkg-buildflags)
if(POTERIN_HARDEN AND NOT POTERIN_SANITIZE AND POTERIN_DPKG_BUILDFLAGS
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
  set(POTERIN_HARDENING_FLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${POTERIN_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(WARNING "dpkg-buildflags --get ${kind} failed; building without its hardening flags")
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    foreach(flag ${flags})
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flag})
      elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
        # Fortifying needs the optimiser; a Debug build would only warn about it.
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
      else()
        add_compile_options(${flag})
      endif()
    endforeach()
    list(APPEND POTERIN_HARDENING_FLAGS ${flags})
  endforeach()
  message(STATUS "Hardening flags from dpkg-buildflags: ${POTERIN_HARDENING_FLAGS}")
endif()
