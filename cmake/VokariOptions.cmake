# Warnings and sanitizers shared by every target of the project.
add_library(vokari_options INTERFACE)
target_compile_options(vokari_options INTERFACE -Wall -Wextra)
if(VOKARI_SANITIZE)
  target_compile_options(vokari_options INTERFACE -fsanitize=${VOKARI_SANITIZE} -fno-omit-frame-pointer)
  target_link_options(vokari_options INTERFACE -fsanitize=${VOKARI_SANITIZE})
endif()
if(VOKARI_TEST_SEAMS)
  target_compile_definitions(vokari_options INTERFACE VOKARI_TEST_SEAMS=1)
endif()

# vokari_library(NAME [DEPS ...]): one static library per folder, sources globbed from src/,
# public headers under include/.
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
endfunction()

# vokari_test(NAME SOURCES... [DEPS ...] [LABELS ...]): one GoogleTest program, its cases registered with CTest.
function(vokari_test name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vokari_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # The discovery flattens list-valued properties, so the labels and the lock are set by a file
  # that CTest reads after the discovered tests. Tests that play into or record from the shared
  # test devices take a lock on them, or a parallel run hears another test's sound.
  set(_props "LABELS [==[${ARG_LABELS}]==]")
  if(ARG_RESOURCE_LOCK)
    string(APPEND _props " RESOURCE_LOCK ${ARG_RESOURCE_LOCK}")
  endif()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${_props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

# vokari_fuzz(NAME SOURCES... DEPS... [CORPUS dir] [SECONDS n]): a fuzz target defining
# LLVMFuzzerTestOneInput. With clang it links libFuzzer; with g++ it links the project's small
# mutation driver. Either way CTest runs it for a bounded time.
set(VOKARI_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs in the test command")
function(vokari_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;DEPS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz-driver/driver.cpp)
  endif()
  target_link_libraries(${name} PRIVATE vokari_options ${ARG_DEPS})
  set(_secs ${VOKARI_FUZZ_SECONDS})
  if(ARG_SECONDS)
    set(_secs ${ARG_SECONDS})
  endif()
  set(_corpus "")
  if(ARG_CORPUS)
    set(_corpus ${ARG_CORPUS})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${_secs} -seed=1 ${_corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
