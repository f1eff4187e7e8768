# Warnings and sanitizers shared by every target of the project.
add_library(vokari_options INTERFACE)
# Asio keeps two freed blocks per kind per thread for reuse; the engine's thread frees several
# coroutine frames and handlers per message, so with two most of them went back to malloc (about
# half of its allocations). The value sizes a member of Asio's per-thread state, so it must be the
# same in every file of the program: set for the whole build here, before any target is made.
add_compile_definitions(BOOST_ASIO_RECYCLING_ALLOCATOR_CACHE_SIZE=8)
target_compile_options(vokari_options INTERFACE -Wall -Wextra)
# The code's aggregates give their optional members defaults, and a brace list leaves those out;
# GCC 12 warns about each one even so.
target_compile_options(vokari_options INTERFACE -Wno-missing-field-initializers)
# GCC 12's optimizer sees an overlapping or oversized copy in libstdc++'s string concatenation
# that cannot happen (its bugs 105329 and 105651), wherever one is inlined; the sanitized builds'
# -Og does not inline it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND NOT VOKARI_SANITIZE)
  target_compile_options(vokari_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
# The test command builds with warnings as errors, so a new warning cannot hide among old ones.
option(VOKARI_WERROR "Treat compiler warnings as errors" OFF)
if(VOKARI_WERROR)
  target_compile_options(vokari_options INTERFACE -Werror)
endif()
if(VOKARI_SANITIZE)
  target_compile_options(vokari_options INTERFACE -fsanitize=${VOKARI_SANITIZE} -fno-omit-frame-pointer)
  # The tests' fake services (Beast's templates) and the test programs' own sources compile in
  # under half the time without UBSan's checks (a test program's batch: 84 s -> 39 s); they keep
  # ASan, and the libraries under test keep both. A target marked VOKARI_TEST_PEER or
  # VOKARI_TEST_PROGRAM leaves UBSan out.
  set(_test_code "$<OR:$<BOOL:$<TARGET_PROPERTY:VOKARI_TEST_PEER>>,$<BOOL:$<TARGET_PROPERTY:VOKARI_TEST_PROGRAM>>>")
  target_compile_options(vokari_options INTERFACE $<${_test_code}:-fno-sanitize=undefined>)
  # The fake services leave ASan out too (Beast's websocket and HTTP templates: 38 s -> 24 s a
  # source): their faults are the tests' own, the libraries under test keep every check, and the
  # programs still link the runtime.
  target_compile_options(vokari_options INTERFACE
                         $<$<BOOL:$<TARGET_PROPERTY:VOKARI_TEST_PEER>>:-fno-sanitize=address>)
  # UBSan's null and alignment checks guard every access through a pointer or reference, and
  # together they take nearly half of a library batch's compile time (the websocket batch: 133 s
  # -> 72 s). ASan already stops at a null access, with its stack; a misaligned access does not
  # fault on the processors the program ships for. The other checks stay. Empty: all of them.
  set(VOKARI_UBSAN_SKIP "null,alignment" CACHE STRING "UBSan checks a sanitized build leaves out")
  if(VOKARI_SANITIZE MATCHES "undefined" AND NOT VOKARI_UBSAN_SKIP STREQUAL "")
    target_compile_options(vokari_options INTERFACE -fno-sanitize=${VOKARI_UBSAN_SKIP})
  endif()
  target_link_options(vokari_options INTERFACE -fsanitize=${VOKARI_SANITIZE})
  # A sanitized build only runs tests: line tables are all its reports need, and -Og compiles in
  # about half the time of -O1 once UBSan's checks are in (the optimizer works hard on them) while
  # the tests still run at a useful speed. After the build type's flags, so they win.
  set(VOKARI_SANITIZE_CODEGEN "-Og;-g1" CACHE STRING "Optimization and debug-info flags of a sanitized build")
  target_compile_options(vokari_options INTERFACE ${VOKARI_SANITIZE_CODEGEN})
  # The test programs' own code does little work at run time: unoptimized, it compiles about a
  # tenth faster. The libraries they test, and the fake services, keep the flags above.
  target_compile_options(vokari_options INTERFACE $<$<BOOL:$<TARGET_PROPERTY:VOKARI_TEST_PROGRAM>>:-O0>)
  # Nor do the test programs and the fake services need line tables: a failed expectation names
  # its file and line itself, and a sanitizer's report still names the functions (a tenth less).
  target_compile_options(vokari_options INTERFACE $<${_test_code}:-g0>)
  # Its programs link at a fixed address: a position-independent one relocates the sanitizers'
  # millions of metadata pointers each time it starts, and every test case is a process of its
  # own (start-up about 2.5 -> 0.85 CPU-s per case). lld, when installed, links them in about a
  # third of the time.
  target_link_options(vokari_options INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  find_program(VOKARI_LLD NAMES ld.lld)
  if(VOKARI_LLD)
    target_link_options(vokari_options INTERFACE -fuse-ld=lld)
  endif()
endif()
# A libFuzzer build: clang only. The libraries get the coverage instrumentation too, or the fuzzer
# sees the harness alone and mutates blind. On by default in a sanitized clang build, which only
# runs tests; a plain clang build may ship.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VOKARI_SANITIZE)
  set(_fuzz_default ON)
else()
  set(_fuzz_default OFF)
endif()
option(VOKARI_LIBFUZZER "Link the fuzz targets with libFuzzer and instrument every library for it (clang)" ${_fuzz_default})
if(VOKARI_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOKARI_LIBFUZZER needs clang")
  endif()
  target_compile_options(vokari_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (VOKARI_SANITIZE OR VOKARI_LIBFUZZER))
  # clang 14's function sanitizer (part of "undefined") cannot compile the coroutine frames
  # ("Cannot represent a difference across sections"), least of all with coverage on.
  target_compile_options(vokari_options INTERFACE -fno-sanitize=function)
  target_link_options(vokari_options INTERFACE -fno-sanitize=function)
endif()
if(VOKARI_TEST_SEAMS)
  target_compile_definitions(vokari_options INTERFACE VOKARI_TEST_SEAMS=1)
endif()

# Unity batches: the sources of a library or a test program include the same Asio, Beast, JSON, Qt
# and GoogleTest headers, and each compiled alone instantiates and emits their templates again; a
# batch does that once (the program's account sources: 164 s of compiler time alone, 72 s as one
# batch). A source's helpers in an anonymous namespace then share the batch with the other sources'
# helpers, so their names must differ within a target; a source that defines such a helper under
# the name another source uses is listed in VOKARI_UNITY_ALONE and compiles alone.
# VOKARI_UNITY=OFF compiles every source alone; VOKARI_UNITY_BATCH=0 puts all of a target's
# sources into one batch, which shows every clash at once.
option(VOKARI_UNITY "Compile the libraries and the test programs in unity batches" ON)
set(VOKARI_UNITY_BATCH "" CACHE STRING "Sources per unity batch for every target (empty: each target's own size)")
set(VOKARI_UNITY_ALONE
    apps/vokari/src/session/managed_account.cpp
    apps/vokari/src/settings/toml_io.cpp
    libs/vokari-account/src/http_client.cpp
    libs/vokari-account/src/sms.cpp
    libs/vokari-api/src/server_message.cpp
    libs/vokari-archive/src/usage_rows.cpp
    libs/vokari-audio/src/playback_queue.cpp
    libs/vokari-providers/src/runtime/proxy_settings.cpp
    # Would move a batch boundary and put Qt's keyword macros ahead of the engine's headers.
    tests/app-handlers/line_notices_test.cpp
    # Helpers named as another source of their program names its own.
    tests/app-startup/window_texts_test.cpp
    tests/rtc-meeting/running_meeting_test.cpp
    tests/settings/record_fields_test.cpp
    tests/settings/settings_read_test.cpp)

# vokari_unity(TARGET BATCH): compiles TARGET's sources in batches of BATCH (see above).
function(vokari_unity target batch)
  if(NOT VOKARI_UNITY)
    return()
  endif()
  if(NOT VOKARI_UNITY_BATCH STREQUAL "")
    set(batch ${VOKARI_UNITY_BATCH})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  # In a batch GCC takes each source for a header, so a source's own types (and GCC 12's coroutine
  # frames, whose fields have no linkage) trip -Wsubobject-linkage, a warning meant for headers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_src ${VOKARI_UNITY_ALONE})
    cmake_path(IS_PREFIX _dir "${PROJECT_SOURCE_DIR}/${_src}" _inside)
    if(_inside)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${_src} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vokari_library(NAME [DEPS ...] [PRIVATE_DEPS ...]): one static library per folder, sources globbed from src/,
# public headers under include/. DEPS are those its public headers include; the rest are PRIVATE_DEPS.
function(vokari_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(WIN32)
    list(FILTER _srcs EXCLUDE REGEX "/linux/")
  else()
    list(FILTER _srcs EXCLUDE REGEX "/windows/")
  endif()
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vokari_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(VOKARI_PCH_${name})
    vokari_pch(${name} ${VOKARI_PCH_${name}})
  endif()
  # Most libraries' sources are heavy coroutine code: small batches keep a batch's compiler within
  # about 2 GB on a small machine.
  vokari_unity(${name} 4)
endfunction()

# Links take most memory: a pool of one link per 2 GB available (at least one), so a build on many
# cores with little memory does not swap.
if(NOT VOKARI_LINK_JOBS)
  cmake_host_system_information(RESULT _mem_mb QUERY AVAILABLE_PHYSICAL_MEMORY)
  math(EXPR _links "${_mem_mb} / 2048")
  if(_links LESS 1)
    set(_links 1)
  endif()
  set(VOKARI_LINK_JOBS ${_links} CACHE STRING "Links run at the same time")
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS vokari_link=${VOKARI_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK vokari_link)

# vokari_pch(TARGET HEADERS...): precompiles the heavy third-party headers of a target whose sources
# mostly include them (Asio/Beast, nlohmann/json, Qt). VOKARI_PCH=OFF turns it off, e.g. to check
# that every source includes what it uses.
option(VOKARI_PCH "Precompile the heavy third-party headers" ON)
function(vokari_pch target)
  if(VOKARI_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Headers behind most of the toolkit's and the providers' sources.
set(VOKARI_PCH_JSON <nlohmann/json.hpp> <fmt/format.h> <string> <vector> <optional> <variant> <memory>)
set(VOKARI_PCH_ASIO ${VOKARI_PCH_JSON} <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp>
    <boost/asio/io_context.hpp> <boost/asio/steady_timer.hpp> <boost/asio/use_awaitable.hpp>)
# The libraries whose sources mostly include them.
set(VOKARI_PCH_vokari_api ${VOKARI_PCH_JSON})
set(VOKARI_PCH_vokari_archive ${VOKARI_PCH_JSON})
set(VOKARI_PCH_vokari_audio ${VOKARI_PCH_ASIO})
set(VOKARI_PCH_vokari_providers ${VOKARI_PCH_ASIO})
set(VOKARI_PCH_vokari_engine ${VOKARI_PCH_ASIO})
set(VOKARI_PCH_vokari_account ${VOKARI_PCH_ASIO})

# The test programs' own sources leave UBSan out (see above) unless VOKARI_UBSAN_IN_TESTS is on;
# their shared precompiled headers are built the same way, or the compiler could not use them.
option(VOKARI_UBSAN_IN_TESTS "Compile the test programs' own sources with UBSan too" OFF)
function(_vokari_test_program_flags target)
  if(NOT VOKARI_UBSAN_IN_TESTS)
    set_property(TARGET ${target} PROPERTY VOKARI_TEST_PROGRAM ON)
  endif()
endfunction()

# The test programs share one precompiled header per header set: compiled once per program, the
# test framework's headers cost more build time than many programs' own sources. The header is
# built by a small program of its own with the same flags; a test whose flags differ still builds,
# the compiler then reads the headers as text.
function(_vokari_test_pch name defs)
  if(NOT VOKARI_PCH)
    return()
  endif()
  # fmt's package defines a macro for its users that the header depends on: a test that does not
  # link fmt could not use a header built with it.
  set(_headers ${ARGN})
  list(FILTER _headers EXCLUDE REGEX "^<fmt/")
  string(MD5 _key "${defs};${_headers}")
  string(SUBSTRING ${_key} 0 10 _key)
  set(_host vokari_test_pch_${_key})
  if(NOT TARGET ${_host})
    set(_src ${PROJECT_BINARY_DIR}/test-pch/${_host}.cpp)
    if(NOT EXISTS ${_src})
      file(WRITE ${_src} "int main() { return 0; }\n")
    endif()
    add_executable(${_host} ${_src})
    # Qt compiles its users with -fPIC; every test is, so one header serves them all.
    target_compile_options(${_host} PRIVATE -fPIC)
    target_link_libraries(${_host} PRIVATE vokari_options GTest::gtest GTest::gmock)
    if(_headers)
      target_link_libraries(${_host} PRIVATE Boost::headers nlohmann_json::nlohmann_json)
    endif()
    target_compile_definitions(${_host} PRIVATE ${defs})
    _vokari_test_program_flags(${_host})
    target_precompile_headers(${_host} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${_headers})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${_host})
endfunction()

# vokari_test(NAME SOURCES... [DEPS ...] [LABELS ...] [PCH headers...] [BATCH n] [PER_CASE]): one
# GoogleTest program, registered with CTest as one test per suite (the suite's cases share a
# process), or one per case with PER_CASE, for a program whose cases cannot share one.
# VOKARI_TEST_PER_CASE=ON registers every program's cases one by one. Its sources compile in unity
# batches of BATCH (all of them in one by default).
option(VOKARI_TEST_PER_CASE "Register every GoogleTest case as a CTest test of its own" OFF)
set(VOKARI_SUITE_TESTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VokariSuiteTests.cmake)
function(vokari_test name)
  cmake_parse_arguments(ARG "PER_CASE" "RESOURCE_LOCK;RESOURCE_GROUPS;BATCH" "SOURCES;DEPS;LABELS;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # One batch per program: a test program's sources share GoogleTest's and the libraries'
  # templates, and at -O0 a batch of all of them stays near 2 GB (two batches of the handlers'
  # tests: 77 s of compiler time apart, 46 s as one).
  if(NOT ARG_BATCH)
    set(ARG_BATCH 0)
  endif()
  vokari_unity(${name} ${ARG_BATCH})
  target_compile_options(${name} PRIVATE -fPIC)
  # GoogleTest's assertions expand to an if/else, so GCC takes `if (c) EXPECT_EQ(...)` for a
  # dangling else, which its macros guard against.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-dangling-else)
  endif()
  _vokari_test_program_flags(${name})
  target_link_libraries(${name} PRIVATE vokari_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # libpulse's package flags define _REENTRANT, which the header set must be built with too.
  set(_defs "")
  if(ARG_DEPS MATCHES "PkgConfig::PULSE")
    set(_defs _REENTRANT)
  endif()
  _vokari_test_pch(${name} "${_defs}" ${ARG_PCH})
  # A cross build's programs cannot run here to list their cases: its script runs them whole.
  if(CMAKE_CROSSCOMPILING)
    return()
  endif()
  # After each link the program lists its cases and a script writes its tests (as
  # gtest_discover_tests does, grouped). Tests that play into or record from the shared test
  # devices take a lock on them, or a parallel run hears another test's sound.
  set(_per_case OFF)
  if(ARG_PER_CASE OR VOKARI_TEST_PER_CASE)
    set(_per_case ON)
  endif()
  string(REPLACE ";" "," _labels "${ARG_LABELS}")
  set(_tests ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -DOUTPUT=${_tests} -DLABELS=${_labels} -DRESOURCE_LOCK=${ARG_RESOURCE_LOCK}
            -DRESOURCE_GROUPS=${ARG_RESOURCE_GROUPS} -DPER_CASE=${_per_case}
            -P ${VOKARI_SUITE_TESTS_SCRIPT}
    VERBATIM)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include} "if(EXISTS [==[${_tests}]==])\n  include([==[${_tests}]==])\nelse()\n"
       "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# vokari_gallery(NAME SOURCES... [QML file] [ENGLISH_CHECK]): renders screens for people to look at.
# Left out of the default build with VOKARI_BUILD_GALLERIES=OFF, but still built when named. With
# ENGLISH_CHECK it is always built, and the test NAME_checks shows every scene at the smallest
# window in both themes and both languages and fails on cut texts, on Chinese text in the English
# interface outside the user's data and on English words in the Chinese one outside names and
# codes, and on text and controls drawn under WCAG contrast. Both checks read each settled look:
# apart, the two runs spent most of their time waiting for the same screens to settle.
function(vokari_gallery name)
  cmake_parse_arguments(ARG "ENGLISH_CHECK" "QML" "SOURCES" ${ARGN})
  if(VOKARI_BUILD_GALLERIES OR ARG_ENGLISH_CHECK)
    add_executable(${name} ${ARG_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  if(ARG_QML)
    target_compile_definitions(${name} PRIVATE VOKARI_GALLERY_QML="${ARG_QML}")
  endif()
  if(NOT TARGET vokari_gallery_support)
    add_library(vokari_gallery_support STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/ui-support/gallery.cpp
                ${PROJECT_SOURCE_DIR}/tests/ui-support/contrast.cpp
                ${PROJECT_SOURCE_DIR}/tests/ui-support/text_checks.cpp)
    target_include_directories(vokari_gallery_support PUBLIC ${PROJECT_SOURCE_DIR}/tests/ui-support)
    target_link_libraries(vokari_gallery_support PUBLIC vokari_options vokari_ui vokari_runtime_text)
  endif()
  target_link_libraries(${name} PRIVATE vokari_options vokari_ui vokari_uiplugin vokari_gallery_support)
  if(ARG_ENGLISH_CHECK)
    add_test(NAME ${name}_checks COMMAND ${name} --check-texts --check-contrast)
    set_tests_properties(${name}_checks PROPERTIES LABELS ui TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         FAIL_REGULAR_EXPRESSION "${VOKARI_QML_WARNING_PATTERN}")
  endif()
endfunction()

# What the QML engine prints for a fault of the screens' code: a binding loop, a Connections
# handler that matches no signal, a type error, an undefined reference. The screen tests fail when
# their output carries one, and the journeys when the program's does.
set(VOKARI_QML_WARNING_PATTERN
    "Binding loop detected|in Connections element|Cannot assign to non-existent property|TypeError: |ReferenceError: |Unable to assign ")

# vokari_quick_test(TARGET TEST SOURCES... [TIMEOUT s]): the Qt Quick Test runner of a screen group,
# on the real window, run offscreen: one test per tst_*.qml file of the folder (TEST:file), so that
# the files run side by side and a slow machine does not push a whole group past its timeout.
function(vokari_quick_test target test)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE vokari_options vokari_ui vokari_uiplugin Qt6::QuickTest)
  file(GLOB _files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.qml)
  foreach(_file IN LISTS _files)
    get_filename_component(_stem ${_file} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _stem ${_stem})
    add_test(NAME ${test}:${_stem} COMMAND ${target} -input ${_file})
    set_tests_properties(${test}:${_stem} PROPERTIES LABELS ui TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                         FAIL_REGULAR_EXPRESSION "${VOKARI_QML_WARNING_PATTERN}")
  endforeach()
endfunction()

# vokari_fuzz(NAME SOURCES... DEPS... [CORPUS dir] [SECONDS n]): a fuzz target defining
# LLVMFuzzerTestOneInput. With VOKARI_LIBFUZZER (clang) it links libFuzzer; otherwise the project's small
# mutation driver (compiled once for all targets). Either way CTest runs it for a bounded time.
# One program may serve several fuzz tests: vokari_fuzz_program builds it, vokari_fuzz_run adds a
# test of it, with ENVIRONMENT telling the program which reader to feed.
set(VOKARI_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs in the test command")
set(VOKARI_FUZZ_SECONDS_MAX "" CACHE STRING "When set, no fuzz target runs longer than this many seconds")
function(vokari_fuzz_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(VOKARI_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    if(NOT TARGET vokari_fuzz_driver)
      add_library(vokari_fuzz_driver STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz-driver/driver.cpp)
      target_link_libraries(vokari_fuzz_driver PRIVATE vokari_options)
    endif()
    target_link_libraries(${name} PRIVATE vokari_fuzz_driver)
  endif()
  target_link_libraries(${name} PRIVATE vokari_options ${ARG_DEPS})
  # "fuzz_targets" builds every fuzz program (a clang fuzz build needs no other target).
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

function(vokari_fuzz_run name)
  cmake_parse_arguments(ARG "" "PROGRAM;CORPUS;SECONDS" "ENVIRONMENT" ${ARGN})
  set(_secs ${VOKARI_FUZZ_SECONDS})
  if(ARG_SECONDS)
    set(_secs ${ARG_SECONDS})
  endif()
  if(VOKARI_FUZZ_SECONDS_MAX AND _secs GREATER VOKARI_FUZZ_SECONDS_MAX)
    set(_secs ${VOKARI_FUZZ_SECONDS_MAX})
  endif()
  set(_program ${name})
  if(ARG_PROGRAM)
    set(_program ${ARG_PROGRAM})
  endif()
  # libFuzzer adds the inputs it finds to its corpus folder: seeds from the source tree are
  # copied into the build tree first, one folder per test.
  set(_corpus ${ARG_CORPUS})
  if(_corpus)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${_corpus}" NORMALIZE _in_source)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${_corpus}" NORMALIZE _in_build)
    if(_in_source AND NOT _in_build)
      set(_corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
      file(COPY ${ARG_CORPUS}/ DESTINATION ${_corpus})
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${_program} -max_total_time=${_secs} -seed=1 ${_corpus})
  # Their cost is their bounded time: a parallel run starts the long ones early.
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300 COST ${_secs})
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
endfunction()

function(vokari_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  vokari_fuzz_program(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  vokari_fuzz_run(${name} CORPUS ${ARG_CORPUS} SECONDS ${ARG_SECONDS})
endfunction()
