#include "vokari/small_programs/pulse_connection.hpp"

#include <optional>


namespace vokari::small_programs::pulse {

Result<std::unique_ptr<Connection>, Error> Connection::open(const char* client_name, Clock::time_point deadline,
                                                            const std::string& timeout_text, ErrorCode error_code) {
    const auto failure = [error_code](std::string text) { return Error(error_code, std::move(text)); };
    std::unique_ptr<Connection> c(new Connection());
    c->loop_ = pa_mainloop_new();
    if (c->loop_ == nullptr) return Err(failure("sound server: main loop could not be created"));
    c->context_ = pa_context_new(pa_mainloop_get_api(c->loop_), client_name);
    if (c->context_ == nullptr) return Err(failure("sound server: context could not be created"));
    if (pa_context_connect(c->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return Err(failure("connect to sound server: " + c->error_text()));
    }
    const bool ready = c->run_until([&] { return pa_context_get_state(c->context_) == PA_CONTEXT_READY; }, deadline);
    if (ready) return c;
    if (c->failed()) return Err(failure("connect to sound server: " + c->error_text()));
    return Err(failure(timeout_text));
}

Connection::~Connection() {
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_ != nullptr) pa_mainloop_free(loop_);
}

bool Connection::failed() const {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

std::string Connection::error_text() const { return pa_strerror(pa_context_errno(context_)); }

bool Connection::iterate(Clock::time_point until) {
    if (failed()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    if (pa_mainloop_prepare(loop_, static_cast<int>(std::max<long long>(0, left))) < 0) return false;
    if (pa_mainloop_poll(loop_) < 0) return false;
    if (pa_mainloop_dispatch(loop_) < 0) return false;
    return !failed();
}

bool Connection::run_until(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() >= deadline || !iterate(deadline)) return false;
    }
    return true;
}

bool Connection::complete(pa_operation* op, Clock::time_point deadline) {
    if (op == nullptr) return false;
    const bool done = run_until([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, deadline);
    pa_operation_unref(op);
    return done;
}

std::optional<std::uint32_t> property_u32(const pa_proplist* list, const char* key) {
    const char* text = list != nullptr ? pa_proplist_gets(list, key) : nullptr;
    if (text == nullptr) return std::nullopt;
    std::uint64_t value = 0;
    if (*text == '\0') return std::nullopt;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*text - '0');
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace vokari::small_programs::pulse
