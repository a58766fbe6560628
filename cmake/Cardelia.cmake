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

# cardelia_test(NAME SOURCES file... LIBS lib...)
# A GoogleTest program registered with ctest; tests run with the repository root as working directory.
# LABELS: ctest labels of every test the executable holds (./test leaves "no-sanitizers" out of the asan pass).
function(cardelia_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CARDELIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CARDELIA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  cardelia_warnings(${name})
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
