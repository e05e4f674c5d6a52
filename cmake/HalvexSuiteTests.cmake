# Run after a test executable is built (cmake -P) when each GoogleTest suite
# is one ctest test: lists the executable's tests and writes
#   CTEST_FILE  add_test/set_tests_properties for "<PREFIX><Suite>" (or a
#               batch of small suites, "<PREFIX><Suite>+<Suite>..."), the
#               executable run with --gtest_filter=<Suite>.*[:<Suite>.*...]
#               and its results written as GoogleTest XML to
#               RESULTS_DIR/<ctest name>.xml
#   MANIFEST    one line per ctest test: its name, tab, number of tests
# scripts/test.sh reads both back to count tests, not processes.
# Inputs: TEST_EXECUTABLE WORKING_DIR PREFIX LABEL CTEST_FILE MANIFEST
#         RESULTS_DIR DISCOVERY_TIMEOUT, SPLIT_PARAMS (ON: a
#         value-parameterized suite is one ctest test per parameter,
#         "<PREFIX><Suite>/<param>", for suites whose every test is long)
#         and LONG_SUITES (a comma-separated list of suites of an otherwise
#         short executable whose tests are long: each keeps a process of
#         its own and weighs as long)
cmake_minimum_required(VERSION 3.25)

foreach(var TEST_EXECUTABLE WORKING_DIR PREFIX LABEL CTEST_FILE MANIFEST RESULTS_DIR DISCOVERY_TIMEOUT)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "HalvexSuiteTests.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
endif()

# Suite lines end in "." (a typed or parameterized one may carry a comment
# after it); test lines are indented. Names hold no brackets or semicolons.
string(REPLACE ";" "," output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    string(STRIP "${line}" test)
    string(REGEX REPLACE " +#.*$" "" test "${test}")
    # Disabled tests do not run unless asked for, so they are not counted.
    if(NOT test MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
      # A value-parameterized test's name ends in "/<param>".
      if(SPLIT_PARAMS AND test MATCHES "/([^/]+)$")
        set(param "${CMAKE_MATCH_1}")
        if(NOT DEFINED params_${suite})
          set(params_${suite} "")
        endif()
        if(NOT param IN_LIST params_${suite})
          list(APPEND params_${suite} "${param}")
          set(count_${suite}/${param} 0)
        endif()
        math(EXPR count_${suite}/${param} "${count_${suite}/${param}} + 1")
      else()
        set(whole_${suite} ON)
      endif()
    endif()
  endif()
endforeach()

# The ctest tests: a suite, or, when split, one per parameter of it. Small
# suites of the executable share a process, up to kBatchTests tests in all
# ("<PREFIX><Suite>+<Suite>+..."): a sanitized process costs about as much
# to start and end as a short game test takes, and most suites are a few
# short tests. A larger suite and a split parameter keep a process each, and
# so does every suite of an executable whose tests are long (SPLIT_PARAMS):
# there a batch would only queue them in one process.
set(kBatchTests 24)
if(SPLIT_PARAMS)
  set(kBatchTests 1)
endif()
string(REPLACE "," ";" long_suites "${LONG_SUITES}")
set(units "")
set(batch "")
set(batch_count 0)
macro(close_batch)
  if(batch)
    list(JOIN batch "+" unit)
    list(JOIN batch ".*:" filter)
    list(APPEND units "${unit}")
    set(filter_${unit} "${filter}.*")
    set(count_${unit} ${batch_count})
    set(batch "")
    set(batch_count 0)
  endif()
endmacro()
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  if(DEFINED params_${suite} AND NOT whole_${suite})
    foreach(param IN LISTS params_${suite})
      list(APPEND units "${suite}/${param}")
      set(filter_${suite}/${param} "${suite}.*/${param}")
    endforeach()
  elseif(count_${suite} GREATER_EQUAL kBatchTests OR suite IN_LIST long_suites)
    list(APPEND units "${suite}")
    set(filter_${suite} "${suite}.*")
  else()
    math(EXPR after "${batch_count} + ${count_${suite}}")
    if(after GREATER kBatchTests)
      close_batch()
    endif()
    list(APPEND batch "${suite}")
    math(EXPR batch_count "${batch_count} + ${count_${suite}}")
  endif()
endforeach()
close_batch()

set(script "")
set(manifest "")
foreach(suite IN LISTS units)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  set(name "${PREFIX}${suite}")
  # ctest starts the costliest first, so that a long test does not start
  # last and run alone at the end; a test of an executable whose tests are
  # long (a whole stage played, a split parameter or a suite of its own)
  # weighs as much as fifty ordinary tests.
  set(cost ${count_${suite}})
  if(SPLIT_PARAMS OR suite IN_LIST long_suites)
    math(EXPR cost "50 * ${cost}")
  endif()
  string(REPLACE "/" "_" file "${name}")
  # A suite gets two minutes a test over the five a lone test gets (the
  # slowest sanitized stage runs take a minute on a busy machine); a hung
  # test still ends its suite well inside CI's time.
  math(EXPR timeout "300 + 120 * ${count_${suite}}")
  if(timeout GREATER 2400)
    set(timeout 2400)
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter_${suite}}]==]"
    " [==[--gtest_output=xml:${RESULTS_DIR}/${file}.xml]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " LABELS [==[${LABEL}]==] COST ${cost} TIMEOUT ${timeout})\n")
  string(APPEND manifest "${name}\t${count_${suite}}\n")
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
file(WRITE "${MANIFEST}" "${manifest}")
