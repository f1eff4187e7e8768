# Where the journey build's program finds the local fake translation services (outside the
# system's ephemeral port range, so a test's own servers never take them). The journey test and
# the local services program listen there.
set(VOKARI_JOURNEY_DOUBAO_PORT 28431)
set(VOKARI_JOURNEY_OPENAI_PORT 28432)
set(VOKARI_JOURNEY_QWEN_PORT 28433)
set(VOKARI_JOURNEY_GEMINI_PORT 28434)
# Qwen's host is a name that only the local CONNECT proxy resolves: its road goes through a proxy.
set(VOKARI_JOURNEY_PROXIED_HOST "relay.vokari.test")
