# Run as a script (cmake -P) after a test program links: lists its cases and writes the CTest file
# that registers one test per GoogleTest suite (or, with PER_CASE, one per case).
#   PROGRAM, WORKING_DIRECTORY, OUTPUT: the program, where its tests run, the file to write
#   LABELS, RESOURCE_LOCK: the tests' properties (a ";"-list each, given with "," for ";")
#   RESOURCE_GROUPS: the tests' resource groups (the pool is the resource file ctest is handed)
#   PER_CASE: ON registers every case on its own
# A suite's test is named "program:Suite": two programs may have suites of the same name.
# A sanitized process start costs most of a short case's time, so cases share one process per
# suite. A suite counts as skipped only when every case it ran was skipped; a failed case still
# fails it, and the program's output names the case.
cmake_minimum_required(VERSION 3.25)
foreach(_var PROGRAM WORKING_DIRECTORY OUTPUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "VokariSuiteTests.cmake needs ${_var}")
  endif()
endforeach()
string(REPLACE "," ";" LABELS "${LABELS}")
string(REPLACE "," ";" RESOURCE_LOCK "${RESOURCE_LOCK}")

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                TIMEOUT 120
                RESULT_VARIABLE _status
                OUTPUT_VARIABLE _listing
                ERROR_VARIABLE _errors)
if(NOT _status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "Listing the cases of ${PROGRAM} failed (${_status}):\n${_listing}\n${_errors}")
endif()

# The listing: "Suite." lines (a typed suite adds "  # TypeParam = ..."), then "  Case" lines
# (a value-parameterized case adds "  # GetParam() = ...").
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite} "")
  elseif(_line MATCHES "^  ([^ #]+)" AND DEFINED _suite)
    list(APPEND _cases_${_suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

function(_quoted out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

set(_props "WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
if(LABELS)
  string(APPEND _props " LABELS [==[${LABELS}]==]")
endif()
if(RESOURCE_LOCK)
  # The tests that share a lock run one after another, and together they take most of a parallel
  # run's time: a high cost starts each of them as soon as the lock is free, ahead of tests that
  # can run beside them (a fresh clone has no measured costs to order by).
  string(APPEND _props " RESOURCE_LOCK [==[${RESOURCE_LOCK}]==] COST 1000")
elseif(RESOURCE_GROUPS)
  # Likewise for tests that take turns on a small pool rather than one lock.
  string(APPEND _props " RESOURCE_GROUPS [==[${RESOURCE_GROUPS}]==] COST 1000")
endif()

set(_text "# Written by VokariSuiteTests.cmake from the cases of ${PROGRAM}\n")
foreach(_suite IN LISTS _suites)
  set(_enabled "")
  foreach(_case IN LISTS _cases_${_suite})
    if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "^DISABLED_|/DISABLED_")
      list(APPEND _enabled "${_case}")
    endif()
  endforeach()
  if(PER_CASE)
    foreach(_case IN LISTS _cases_${_suite})
      _quoted(_name "${_suite}.${_case}")
      string(APPEND _text "add_test(${_name} [==[${PROGRAM}]==] [==[--gtest_filter=${_suite}.${_case}]==])\n"
             "set_tests_properties(${_name} PROPERTIES ${_props} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
      if(NOT _case IN_LIST _enabled)
        string(APPEND _text "set_tests_properties(${_name} PROPERTIES DISABLED TRUE)\n")
      endif()
    endforeach()
    continue()
  endif()
  list(LENGTH _enabled _count)
  if(_count EQUAL 1)
    set(_skipped "1 test")
  else()
    set(_skipped "${_count} tests")
  endif()
  get_filename_component(_program_name "${PROGRAM}" NAME_WE)
  _quoted(_name "${_program_name}:${_suite}")
  string(APPEND _text "add_test(${_name} [==[${PROGRAM}]==] [==[--gtest_filter=${_suite}.*]==])\n"
         "set_tests_properties(${_name} PROPERTIES ${_props}"
         " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ${_skipped}, listed below]==])\n")
  if(_count EQUAL 0)
    string(APPEND _text "set_tests_properties(${_name} PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${_text}")
