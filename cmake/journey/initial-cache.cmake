# The initial cache (cmake -C) of the journey build: the program built as scripts/run.sh builds it
# (optimized, no sanitizers, no test seams) plus development switches only: the local account
# service (VOKARI_SERVER_URL), the translation services' hosts pointed at local fakes, the journey
# agent, the RTC installation file from the environment, and the local test CA
# (VOKARI_DEV_TRUST_PEM, given on the command line).
include(${CMAKE_CURRENT_LIST_DIR}/ports.cmake)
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
set(VOKARI_DOUBAO_HOST "127.0.0.1:${VOKARI_JOURNEY_DOUBAO_PORT}" CACHE STRING "" FORCE)
set(VOKARI_OPENAI_HOST "127.0.0.1:${VOKARI_JOURNEY_OPENAI_PORT}" CACHE STRING "" FORCE)
set(VOKARI_GEMINI_HOST "127.0.0.1:${VOKARI_JOURNEY_GEMINI_PORT}" CACHE STRING "" FORCE)
set(VOKARI_QWEN_BEIJING_HOST "${VOKARI_JOURNEY_PROXIED_HOST}:${VOKARI_JOURNEY_QWEN_PORT}" CACHE STRING "" FORCE)
set(VOKARI_QWEN_INTL_HOST "${VOKARI_JOURNEY_PROXIED_HOST}:${VOKARI_JOURNEY_QWEN_PORT}" CACHE STRING "" FORCE)
