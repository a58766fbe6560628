# Shared helpers for the per-folder CMakeLists.

function(cardelia_warnings target)
  # Designated initialisers of option structs leave members at their defaults on purpose.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # g++ 12 reports std::string copies inlined at -O2/-O3 as overlapping memcpy (a known false positive of
  # that compiler and libstdc++ 12).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CARDELIA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# cardelia_library(NAME DIR [DEPS lib...] [PUBLIC_DEPS lib...])
# One folder is one static library: every .cpp below DIR (the folder's own sub-folders that are libraries of
# their own must be listed in EXCLUDE). Includes are from the repository root.
function(cardelia_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PUBLIC_DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${ex}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} PUBLIC ${ARG_PUBLIC_DEPS})
  cardelia_warnings(${name})
endfunction()

# The test programs share one precompiled header: GoogleTest and the standard headers most tests include, which
# are most of a test file's compile time. It is built once (the cardelia_test_pch target) and reused by every
# test program, so it must see the same compile flags as they do (the definitions below); GCC refuses a
# precompiled header built with other flags (-Winvalid-pch, an error here), it never uses a wrong one.
function(cardelia_test_flags target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # SDL's flags bring _REENTRANT (which glibc no longer reads); every test program has it, so that those that do
  # not link SDL can use the precompiled header too.
  target_compile_definitions(${target} PRIVATE CARDELIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                               CARDELIA_BINARY_DIR="${PROJECT_BINARY_DIR}" _REENTRANT)
  cardelia_warnings(${target})
  # The ci preset builds the test programs with less optimisation than the game (CARDELIA_TEST_CXX_FLAGS): the
  # libraries under test keep the game's flags, and a test file compiles in two thirds of the time.
  target_compile_options(${target} PRIVATE ${CARDELIA_TEST_CXX_FLAGS})
  # g++ 12 reports the std::string false positives of -Wrestrict (see above) as -Warray-bounds, -Wstringop-overflow
  # and -Wstringop-overread too once the standard headers come from the precompiled header (their code no longer
  # counts as a system header's). The sanitizer pass runs the tests for real bounds errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

function(cardelia_test_pch)
  if(TARGET cardelia_test_pch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/cardelia_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The precompiled header of the test programs is made from this empty file.\n")
  endif()
  add_library(cardelia_test_pch OBJECT ${source})
  target_link_libraries(cardelia_test_pch PRIVATE GTest::gtest GTest::gmock)
  cardelia_test_flags(cardelia_test_pch)
  target_precompile_headers(cardelia_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm> <chrono>
                            <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional> <set>
                            <sstream> <string> <string_view> <thread> <vector>)
endfunction()

# cardelia_test(NAME SOURCES file... LIBS lib...)
# A GoogleTest program registered with ctest; tests run with the repository root as working directory.
# LABELS: ctest labels of every test the executable holds (./test leaves "no-sanitizers" out of the asan pass).
function(cardelia_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  cardelia_test_flags(${name})
  cardelia_test_pch()
  target_precompile_headers(${name} REUSE_FROM cardelia_test_pch)
  include(GoogleTest)
  # The tests run without a display or a sound card: the test presets set the dummy SDL drivers.
  set(properties "")
  if(ARG_LABELS)
    set(properties PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 30 ${properties})
endfunction()

function(cardelia_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE CARDELIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  cardelia_warnings(${name})
endfunction()
