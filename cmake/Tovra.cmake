# Types register themselves from static initialisers in their own .cpp files; linking the static
# libraries whole keeps those objects in every program.
function(tovra_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
