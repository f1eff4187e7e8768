// Service events are outside input: each reader must survive any text. One source serves the
// three tests; VOKARI_FUZZ_SERVICE (1 qwen, 2 gemini, 3 openai) picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vokari/providers/gemini/gemini_protocol.hpp"
#include "vokari/providers/openai/openai_protocol.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"
#include "vokari/providers/redact.hpp"

namespace {

// An unset variable stops the run at once, since atoi must not be given a null pointer. A value
// that is not a number reads as 0 and, like any number but 1 and 2, picks the openai reader.
int chosen_service() {
    const char* value = std::getenv("VOKARI_FUZZ_SERVICE");
    if (value == nullptr) std::abort();
    return std::atoi(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vokari::providers;
    // Looked up on the first input only and kept for the whole run.
    static const int service = chosen_service();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (service == 1) {
        (void)qwen::read_server_event(text);
        (void)qwen::read_setup_event(qwen::SetupPhase::AwaitCreated, text);
        (void)qwen::config_line(1, text, true);
        (void)qwen::confirm_voice(text, "default");
        (void)qwen::normalize_workspace_id(text);
    } else if (service == 2) {
        // One turn goes through both calls: a caption opened by the input is then closed by the
        // fixed turnComplete, which reaches the closing code as well.
        gemini::CaptionTurn turn;
        (void)gemini::read_server_message(text, turn);
        (void)gemini::read_server_message(R"({"serverContent":{"turnComplete":true}})", turn);
        (void)gemini::read_setup_message(text);
    } else {
        (void)openai::read_delta_event(text);
        // Starts past the created event, so that a single input can complete the set-up.
        openai::SetupState state = openai::SetupState::AwaitUpdated;
        (void)openai::read_setup_event(state, text);
    }
    (void)translate::redact_service_text(text, "sk-");
    // Results are thrown away; only a crash, a hang or a sanitizer report counts as a failure.
    return 0;
}
