# Writes the SHA-256 of the built driver installer into a header for the main program, rewriting
# the header only when the digest changed (so the program recompiles only then).
#   cmake -DINSTALLER=<file> -DOUTPUT=<header> -P installer_digest.cmake
file(SHA256 "${INSTALLER}" _digest)
set(_content "#pragma once\n// Generated at build time from the driver installer this build makes.\n#define VOKARI_BUILT_INSTALLER_SHA256 \"${_digest}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
  if(_old STREQUAL _content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${_content}")
