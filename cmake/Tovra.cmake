# Types register themselves from static initialisers in their own .cpp files; linking the static
# libraries whole keeps those objects in every program.
function(tovra_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# With TOVRA_PCH, the standard headers nearly every file includes are parsed once per target rather
# than once per file: that is about a third of an ordinary file's compile. Test programs add
# GoogleTest's. Off by default: g++ 12 stops treating what comes from a precompiled header as a
# system header, and at -O2 then reports its known false -Warray-bounds inside std::string; the
# sanitizer build (-O1) has no such warning and uses it.
set(TOVRA_PCH_HEADERS <algorithm> <array> <cmath> <coroutine> <functional> <map> <memory> <mutex>
  <optional> <ostream> <span> <sstream> <string> <string_view> <typeindex> <unordered_map> <variant>
  <vector>)
function(tovra_precompile target)
  if(NOT TOVRA_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS" "" "")
  set(headers ${TOVRA_PCH_HEADERS})
  if(arg_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# One test program per folder of tests: tests/engine/core -> test_engine_core. The libraries follow the
# name, linked whole; MAIN names the library with the program's main (GoogleTest's by default).
function(tovra_add_test_dir dir name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MAIN" "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT arg_MAIN)
    set(arg_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${sources})
  tovra_link_whole(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${arg_MAIN} tovra_test_support)
  tovra_precompile(${name} TESTS)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
