# The initial cache (cmake -C) of the journey build: the program built as scripts/run.sh builds it
# (optimized, no sanitizers, no test seams) plus development switches only: the local services'
# addresses and test CA from the environment (VOKARI_SERVER_URL, VOKARI_DEV_*_HOST,
# VOKARI_DEV_TRUST_PEM; see vokari-local-services), the journey agent, and the RTC installation
# file from the environment.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(VOKARI_SANITIZE "" CACHE STRING "" FORCE)
set(VOKARI_TEST_SEAMS OFF CACHE BOOL "" FORCE)
set(VOKARI_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(VOKARI_BUILD_GALLERIES OFF CACHE BOOL "" FORCE)
# On for the fake services' program of scripts/run-local.sh; only named targets are built.
set(VOKARI_BUILD_TESTS ON CACHE BOOL "" FORCE)
set(VOKARI_DEV_SERVICE ON CACHE BOOL "" FORCE)
set(VOKARI_DEV_AUDIO_HOST ON CACHE BOOL "" FORCE)
set(VOKARI_JOURNEY_AGENT ON CACHE BOOL "" FORCE)
# The managed meeting over RTC: the RTC installation file named by VOKARI_RTC_DESKTOP_CONFIG.
set(VOKARI_DEV_RTC_CONFIG ON CACHE BOOL "" FORCE)
