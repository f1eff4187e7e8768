/*
 * Turns PulseAudio's callback interface into blocking calls on one private main loop. connect
 * drives the loop until the context is ready; after that a request starts an operation, run turns
 * the loop until it ends, and the callback fills a variable on the caller's stack. Replies are
 * handled inside run on the calling thread, so a Session has no locking of its own and must not be
 * used from two threads at once.
 */
#include "pulse_session.hpp"

namespace vokari::platform::pulse {
namespace {

std::map<std::string, std::string> copy_props(const pa_proplist* list) {
    std::map<std::string, std::string> out;
    void* state = nullptr;
    while (const char* key = pa_proplist_iterate(list, &state)) {
        // pa_proplist_gets returns null for a value that is not valid text, so binary properties
        // are left out.
        if (const char* value = pa_proplist_gets(list, key)) out.emplace(key, value);
    }
    return out;
}

// Works for sinks and sources alike because both library structs use these field names. Null
// strings become empty ones, since building a std::string from null is undefined.
template <class Info>
DeviceInfo describe(const Info& i) {
    return {i.index,        i.name ? i.name : "",  i.description ? i.description : "", i.owner_module,
            i.sample_spec.rate, i.sample_spec.channels, copy_props(i.proplist),
            pa_sample_format_to_string(i.sample_spec.format) ? pa_sample_format_to_string(i.sample_spec.format) : ""};
}

// Carries a list through its callback. failed is separate because an operation can finish as DONE
// even though the server answered with an error.
template <class T>
struct ListState {
    std::vector<T> items;
    bool failed = false;
};

}  // namespace

std::unique_ptr<Session> Session::connect(const char* client_name) {
    std::unique_ptr<Session> s(new Session());
    s->loop_ = pa_mainloop_new();
    // Early returns hand the half-built session to its destructor, which checks both pointers for
    // null.
    if (!s->loop_) return nullptr;
    s->context_ = pa_context_new(pa_mainloop_get_api(s->loop_), client_name);
    if (!s->context_) return nullptr;
    if (pa_context_connect(s->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(s->context_);
        if (st == PA_CONTEXT_READY) return s;
        if (!PA_CONTEXT_IS_GOOD(st)) return nullptr;
        if (pa_mainloop_iterate(s->loop_, 1, nullptr) < 0) return nullptr;
    }
}

// The context goes first because it uses the loop's API; freeing the loop earlier would leave it
// pointing at freed memory.
Session::~Session() {
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
}

// Takes over the caller's reference to op and releases it on both paths. A null op means the
// request could not be started. True means the exchange completed, not that the server agreed, so
// callers also check what their callback stored.
bool Session::run(pa_operation* op) {
    if (!op) return false;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) {
            // Cancelling keeps the callback from running later, when the stack variable it writes
            // to is gone.
            pa_operation_cancel(op);
            pa_operation_unref(op);
            return false;
        }
    }
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
}

std::string Session::last_error() const { return pa_strerror(pa_context_errno(context_)); }

std::optional<std::vector<SinkInfo>> Session::sinks() {
    ListState<SinkInfo> state;
    auto cb = [](pa_context*, const pa_sink_info* i, int eol, void* user) {
        auto* st = static_cast<ListState<SinkInfo>*>(user);
        // eol is 0 for an item, positive at the end of the list and negative on failure. Strings
        // are copied during the callback because the library's struct is not valid after it.
        if (eol < 0) st->failed = true;
        if (eol != 0 || !i) return;
        st->items.push_back(describe(*i));
    };
    if (!run(pa_context_get_sink_info_list(context_, cb, &state)) || state.failed) return std::nullopt;
    return std::move(state.items);
}

std::optional<std::vector<SourceInfo>> Session::sources() {
    ListState<SourceInfo> state;
    auto cb = [](pa_context*, const pa_source_info* i, int eol, void* user) {
        auto* st = static_cast<ListState<SourceInfo>*>(user);
        if (eol < 0) st->failed = true;
        if (eol != 0 || !i) return;
        SourceInfo s;
        static_cast<DeviceInfo&>(s) = describe(*i);
        // Stays empty for a source that monitors no sink, so the library's invalid index does not
        // reach callers.
        if (i->monitor_of_sink != PA_INVALID_INDEX) s.monitor_of_sink = i->monitor_of_sink;
        st->items.push_back(std::move(s));
    };
    if (!run(pa_context_get_source_info_list(context_, cb, &state)) || state.failed) return std::nullopt;
    return std::move(state.items);
}

std::optional<std::vector<ModuleInfo>> Session::modules() {
    ListState<ModuleInfo> state;
    auto cb = [](pa_context*, const pa_module_info* i, int eol, void* user) {
        auto* st = static_cast<ListState<ModuleInfo>*>(user);
        if (eol < 0) st->failed = true;
        if (eol != 0 || !i) return;
        st->items.push_back({i->index, i->name ? i->name : "", i->argument ? i->argument : ""});
    };
    if (!run(pa_context_get_module_info_list(context_, cb, &state)) || state.failed) return std::nullopt;
    return std::move(state.items);
}

std::optional<std::uint32_t> Session::load_module(const std::string& name, const std::string& argument) {
    // Starts invalid, and a refused load reports the same value, so the check after run covers
    // both cases.
    std::uint32_t index = PA_INVALID_INDEX;
    auto cb = [](pa_context*, std::uint32_t idx, void* user) { *static_cast<std::uint32_t*>(user) = idx; };
    if (!run(pa_context_load_module(context_, name.c_str(), argument.c_str(), cb, &index))) return std::nullopt;
    if (index == PA_INVALID_INDEX) return std::nullopt;
    return index;
}

bool Session::unload_module(std::uint32_t index) {
    int ok = 0;
    auto cb = [](pa_context*, int success, void* user) { *static_cast<int*>(user) = success; };
    if (!run(pa_context_unload_module(context_, index, cb, &ok))) return false;
    return ok != 0;
}

std::optional<std::uint32_t> Session::server_cookie() {
    std::optional<std::uint32_t> cookie;
    auto cb = [](pa_context*, const pa_server_info* i, void* user) {
        if (i) *static_cast<std::optional<std::uint32_t>*>(user) = i->cookie;
    };
    // On a failed query the callback gets a null info and leaves cookie empty, so the result is
    // still nullopt.
    if (!run(pa_context_get_server_info(context_, cb, &cookie))) return std::nullopt;
    return cookie;
}

}  // namespace vokari::platform::pulse
