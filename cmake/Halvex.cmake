# Helpers shared by every layer's CMakeLists.

# The standard headers that most library sources include, directly or
# through the engine's headers. Parsing them (C++20's <algorithm> alone is
# some 6,000 lines) is about a third of a library source's compile time, so
# with HALVEX_PCH they are precompiled once for all the libraries. A source
# that forgets one of its includes then still compiles; HALVEX_PCH=OFF shows
# it. (The test executables keep their own, GoogleTest's: the same standard
# headers added to it made their sources no faster to compile.)
set(HALVEX_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <optional> <set> <string>
  <string_view> <tuple> <unordered_map> <unordered_set> <utility> <vector>)

# halvex_library_pch()
# The target that owns the libraries' precompiled header (an empty source:
# every library reuses the header, none links the object).
function(halvex_library_pch)
  set(source ${CMAKE_BINARY_DIR}/halvex_library_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Owner of the libraries' precompiled header.\n")
  add_library(halvex_library_pch OBJECT ${source})
  target_precompile_headers(halvex_library_pch PRIVATE ${HALVEX_LIBRARY_PCH_HEADERS})
endfunction()

# halvex_layer(<name> [HOT_LOOPS] SOURCES ... [DEPS ...])
# A static library per layer; headers are included as "<layer>/<File>.h"
# relative to the source root.
# HOT_LOOPS marks the layers whose inner loops a stage's play spends its
# time in. UBSan's checks weigh as calls in the inliner's costs, so in the
# sanitizer build even a two-line inline function (a matrix times a point,
# a vector's back()) stays a call, and the linker may take its copy from a
# test source built at -O0. A higher threshold inlines them again there:
# about a seventh off a stage's play for a sixth more compile time of these
# layers.
function(halvex_layer name)
  cmake_parse_arguments(A "HOT_LOOPS" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  # Most of a library source's compile time goes to the headers it includes;
  # merged in batches, each batch parses them once. A merged object file is
  # linked whole, so a source that must stay out of programs that do not use
  # it (an entry point needing the program's own symbols) sets
  # SKIP_UNITY_BUILD_INCLUSION.
  if(HALVEX_UNITY)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${HALVEX_UNITY_LIBRARY_BATCH_SIZE})
  endif()
  if(HALVEX_PCH)
    target_precompile_headers(${name} REUSE_FROM halvex_library_pch)
  endif()
  if(A_HOT_LOOPS AND HALVEX_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE "SHELL:-mllvm -inline-threshold=1000")
  endif()
endfunction()

# halvex_test_compile_options(<target>)
# Test bodies expand into much GoogleTest code that -O2 spends long on and
# the suites never need fast; the libraries under test keep their level.
# The sanitizer builds (clang) build it at their own level, -O0 unless set:
# instrumented, the test code takes clang's optimizer about as long again
# as its parsing, while the time the suites run goes to the libraries.
# Clang's warnings come from its front end alone, so no level hides one.
# gcc's flow warnings (maybe-uninitialized and the like) need its optimizer:
# CI builds the tests' own code at -O0 all the same, since at -O1 gcc's
# optimizer takes a third of a test source's compile time, the suites run
# no slower (their time goes to the libraries), and the sanitizer build
# still gives the test code clang's warnings as errors.
# In the fuzzing build the libraries carry libFuzzer's coverage
# instrumentation; the tests' own code is never fuzzed, so it goes without
# (about a tenth of its compile time).
function(halvex_test_compile_options target)
  set(level "${HALVEX_TEST_OPT_LEVEL}")
  if((HALVEX_SANITIZE OR HALVEX_TSAN) AND NOT HALVEX_SANITIZER_TEST_OPT_LEVEL STREQUAL "")
    set(level "${HALVEX_SANITIZER_TEST_OPT_LEVEL}")
  endif()
  if(NOT level STREQUAL "")
    target_compile_options(${target} PRIVATE -O${level})
  endif()
  if(HALVEX_FUZZ)
    target_compile_options(${target} PRIVATE ${HALVEX_NO_FUZZ_COVERAGE_OPTION})
  endif()
  # With line tables only (CI), the plain build's test code goes without:
  # GoogleTest names the file and line of a failed check by itself, and
  # there is no report that would symbolize a frame of it. The sanitizer
  # builds keep them for their reports' stacks.
  if(HALVEX_DEBUG_INFO STREQUAL "lines" AND NOT (HALVEX_SANITIZE OR HALVEX_TSAN))
    target_compile_options(${target} PRIVATE -g0)
  endif()
endfunction()

# The limit of a test that is a process of its own, in seconds: five
# minutes (the slowest sanitized stage runs take one on a busy machine). A
# suite run in one process gets two more a test (HalvexSuiteTests.cmake).
set(HALVEX_TEST_TIMEOUT 300)

# halvex_tests(<layer> NAME <exe> SOURCES ... LIBS ... [LABELS ...] [LONG_TESTS]
#              [LONG_SUITES <suite>...])
# One GoogleTest executable; every test is registered as "<layer>.<Suite>.<Test>"
# and carries the label <layer>. LONG_TESTS marks an executable whose tests
# are each long (a whole stage or session played): where suites run one
# process each, no suites share a process and each parameter of a
# parameterized suite gets its own, so that they spread over the cores
# instead of queueing in one process, and every process of the executable
# weighs as long in ctest's order (started first, so that none runs alone at
# the end of a fresh build's run, which has no times of earlier runs to
# order by). LONG_SUITES names the suites of an otherwise short executable
# whose tests are each long in the same way: where suites run one process
# each, these keep a process of their own and weigh as long. Extra LABELS
# (gl, net) are set on the directory, so they reach every test declared in
# it: keep suites that need different extra labels in different directories.
function(halvex_tests layer)
  cmake_parse_arguments(A "LONG_TESTS" "NAME" "SOURCES;LIBS;LABELS;LONG_SUITES" ${ARGN})
  if(NOT A_NAME)
    set(A_NAME tests_${layer})
  endif()
  # A test file is found by its name alone (in a failure's report, in the
  # README, by a reader's search), so two of one name anywhere under tests/
  # stop the configure.
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(name "${source}" NAME)
    if(NOT name MATCHES "Test\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    get_property(seen GLOBAL PROPERTY HALVEX_TEST_FILE_${name})
    if(seen AND NOT seen STREQUAL path)
      message(FATAL_ERROR "two test files named ${name}: ${seen} and ${path}")
    endif()
    set_property(GLOBAL PROPERTY HALVEX_TEST_FILE_${name} "${path}")
  endforeach()
  add_executable(${A_NAME} ${A_SOURCES})
  if(A_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABELS})
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} halvex_test_main GTest::gtest GTest::gmock)
  halvex_test_compile_options(${A_NAME})
  # One precompiled GoogleTest header serves every test executable (the
  # compile options above match the owner's, as a precompiled header needs).
  if(HALVEX_PCH)
    target_precompile_headers(${A_NAME} REUSE_FROM halvex_test_main)
  endif()
  # A unity build compiles a handful of merged sources instead of one per
  # test file, so GoogleTest's and the engine's headers are parsed once per
  # batch; a change to one test file then rebuilds its whole batch.
  if(HALVEX_UNITY)
    set_target_properties(${A_NAME} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${HALVEX_UNITY_BATCH_SIZE})
    # GCC takes each merged .cpp for a header and warns about the test
    # classes deriving from the fixtures in its unnamed namespace; each
    # merged file still lands in one translation unit only, so the warning
    # guards against nothing here.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${A_NAME} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(HALVEX_TEST_PROCESS STREQUAL "suite")
    halvex_discover_suites(${A_NAME} "${layer}" ${A_LONG_TESTS} "${A_LONG_SUITES}")
  else()
    # Each test carries its limit, as the suites do theirs, so that a bare
    # ctest also ends one that hangs (its waits for an X server, a window
    # manager or a program have no clock of their own), and fails it loudly.
    gtest_discover_tests(${A_NAME}
      TEST_PREFIX "${layer}."
      PROPERTIES LABELS "${layer}" TIMEOUT ${HALVEX_TEST_TIMEOUT}
      DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# halvex_discover_suites(<target> <layer> <split params> <long suites>)
# Registers each GoogleTest suite of <target> as one ctest test
# "<layer>.<Suite>" that runs all of the suite's tests in one process (with
# <split params> ON, a value-parameterized suite is one ctest test
# "<layer>.<Suite>/<param>" per parameter). A
# sanitizer build spends more on starting and ending a process (the runtime,
# the GL stack, the leak check at exit) than most tests take, so its runs
# start one process per suite, and small suites of one executable share one
# (see HalvexSuiteTests.cmake). Each suite writes its results as XML, from
# which scripts/test.sh counts tests and names the failed ones; the list of
# suites and their sizes goes to suite-tests/<target>.tsv.
function(halvex_discover_suites target layer split_params long_suites)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  string(REPLACE ";" "," long_suites_arg "${long_suites}")
  set(ctest_file "${base}_suites.cmake")
  set(include_file "${base}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${ctest_file}"
    COMMAND "${CMAKE_COMMAND}"
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "PREFIX=${layer}."
      -D "LABEL=${layer}"
      -D "CTEST_FILE=${ctest_file}"
      -D "MANIFEST=${CMAKE_BINARY_DIR}/suite-tests/${target}.tsv"
      -D "RESULTS_DIR=${CMAKE_BINARY_DIR}/suite-tests/results"
      -D "DISCOVERY_TIMEOUT=120"
      -D "SPLIT_PARAMS=${split_params}"
      -D "LONG_SUITES=${long_suites_arg}"
      -P "${CMAKE_SOURCE_DIR}/cmake/HalvexSuiteTests.cmake"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# halvex_test_support(<name> SOURCES ... LIBS ...)
# Support code that more than one test executable links: compiled once, with
# the test executables' options and their precompiled header.
function(halvex_test_support name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS} halvex_test_main GTest::gtest GTest::gmock)
  halvex_test_compile_options(${name})
  if(HALVEX_PCH)
    target_precompile_headers(${name} REUSE_FROM halvex_test_main)
  endif()
endfunction()

# halvex_fuzzer(<name> SOURCES ... LIBS ...)
# A libFuzzer target; its seed corpus lives in fuzz/corpus/<name>. Built by
# the `fuzzers` target only, so CI builds and reports them as a stage of
# their own in the same sanitizer tree as the tests. Its entry
# (LLVMFuzzerTestOneInput) is wrapped at the link by the slow-input watch
# (fuzz/common), which ends an input that runs past its limit.
function(halvex_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} fuzz_slow_input_watch)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # A target is one source that includes as many of the engine's headers as
  # a library source, and is built with the libraries' options.
  if(HALVEX_PCH)
    target_precompile_headers(${name} REUSE_FROM halvex_library_pch)
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVEX_FUZZERS ${name})
endfunction()

# halvex_bench(<name> SOURCES ... LIBS ...)
function(halvex_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} halvex_bench_main benchmark::benchmark)
endfunction()
