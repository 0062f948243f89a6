# Every test has a time limit near its real length: a test that hangs then fails under its own
# name within a minute or two, instead of holding the whole run until CI gives up on it.
#
# poterin_default_test_timeout(SECONDS): each test the calling folder adds with add_test and
# gives no TIMEOUT of its own gets SECONDS. It is applied once the whole folder has been read,
# so tests added further down get it too.
#
# POTERIN_TEST_TIME_SCALE: how many times slower than a plain build the tests run here (the
# sanitizers make every test several times slower); limits given through poterin_test_seconds
# are scaled by it.

if(NOT DEFINED POTERIN_TEST_TIME_SCALE)
  if(POTERIN_SANITIZE)
    set(POTERIN_TEST_TIME_SCALE 4)
  else()
    set(POTERIN_TEST_TIME_SCALE 1)
  endif()
endif()

# poterin_test_seconds(VAR SECONDS): VAR is SECONDS for this build, the scale applied.
function(poterin_test_seconds var seconds)
  math(EXPR scaled "${seconds} * ${POTERIN_TEST_TIME_SCALE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

function(_poterin_apply_default_test_timeout seconds)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${seconds})
    endif()
  endforeach()
endfunction()

function(poterin_default_test_timeout seconds)
  poterin_test_seconds(seconds ${seconds})
  if(CMAKE_VERSION VERSION_LESS 3.19)
    # No deferred calls: test.sh's ctest --timeout still bounds every test.
    message(STATUS "CMake ${CMAKE_VERSION}: tests without a TIMEOUT of their own rely on ctest --timeout")
    return()
  endif()
  # The deferred call reads no variable of ours when it runs: the value goes in its text.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _poterin_apply_default_test_timeout ${seconds})")
endfunction()
