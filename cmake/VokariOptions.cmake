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
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vokari_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
