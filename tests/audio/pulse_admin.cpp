/*
 * Drives a PulseAudio server synchronously: each request starts an asynchronous libpulse
 * operation, then turns the main loop on the calling thread until that operation ends, while its
 * callback writes into a local of the request. The constructor either reaches a ready connection
 * or leaves both handles null, after which requests return an empty or false result. The sink type
 * keeps a module index and goes through this client to load, replace and remove its null sink, so
 * the client must outlive it.
 */
#include "pulse_admin.hpp"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <cstdlib>

namespace vokari::audio::test {
namespace {

pa_mainloop* loop_of(void* p) { return static_cast<pa_mainloop*>(p); }
pa_context* context_of(void* p) { return static_cast<pa_context*>(p); }

// Runs the main loop until the operation is done.
void finish(pa_mainloop* loop, pa_operation* op) {
    // A request that could not be started yields a null operation; the caller's result then keeps
    // its initial failure value.
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_mainloop_iterate(loop, 1, nullptr);
    pa_operation_unref(op);
}

}  // namespace

// Tests only that the variable exists: an empty value counts too, and no server is contacted.
bool have_sound_server() { return std::getenv("PULSE_SERVER") != nullptr; }

PulseAdmin::PulseAdmin() {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "vokari-audio-tests");
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_context_unref(context);
        pa_mainloop_free(loop);
        return;
    }
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            pa_context_unref(context);
            pa_mainloop_free(loop);
            return;
        }
        pa_mainloop_iterate(loop, 1, nullptr);
    }
    // Stored only once the context is ready, so a non-null context_ implies a main loop to go with
    // it; the requests and the destructor check context_ alone.
    mainloop_ = loop;
    context_ = context;
}

PulseAdmin::~PulseAdmin() {
    if (!context_) return;
    pa_context_disconnect(context_of(context_));
    pa_context_unref(context_of(context_));
    pa_mainloop_free(loop_of(mainloop_));
}

std::optional<std::uint32_t> PulseAdmin::load_module(const std::string& name, const std::string& arguments) {
    if (!context_) return std::nullopt;
    std::optional<std::uint32_t> index;
    auto cb = [](pa_context*, std::uint32_t idx, void* user) {
        if (idx != PA_INVALID_INDEX) *static_cast<std::optional<std::uint32_t>*>(user) = idx;
    };
    finish(loop_of(mainloop_), pa_context_load_module(context_of(context_), name.c_str(), arguments.c_str(), cb, &index));
    return index;
}

bool PulseAdmin::unload_module(std::uint32_t index) {
    if (!context_) return false;
    bool ok = false;
    auto cb = [](pa_context*, int success, void* user) { *static_cast<bool*>(user) = success != 0; };
    finish(loop_of(mainloop_), pa_context_unload_module(context_of(context_), index, cb, &ok));
    return ok;
}

std::vector<std::uint32_t> PulseAdmin::sink_inputs_of(const std::string& sink_name) {
    std::vector<std::uint32_t> out;
    if (!context_) return out;
    struct Search {
        std::string name;
        std::optional<std::uint32_t> sink;
        std::vector<std::uint32_t>* out;
    } search{sink_name, std::nullopt, &out};
    // Sink inputs refer to their sink by index, so the name is resolved first. The list ends with
    // a call that has eol set and no entry, hence the check before info is read.
    auto sink_cb = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
        auto* s = static_cast<Search*>(user);
        if (eol == 0 && info) s->sink = info->index;
    };
    finish(loop_of(mainloop_), pa_context_get_sink_info_by_name(context_of(context_), sink_name.c_str(), sink_cb, &search));
    if (!search.sink) return out;
    auto input_cb = [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
        auto* s = static_cast<Search*>(user);
        if (eol == 0 && info && info->sink == *s->sink) s->out->push_back(info->index);
    };
    finish(loop_of(mainloop_), pa_context_get_sink_input_info_list(context_of(context_), input_cb, &search));
    return out;
}

bool PulseAdmin::kill_sink_input(std::uint32_t index) {
    if (!context_) return false;
    bool ok = false;
    auto cb = [](pa_context*, int success, void* user) { *static_cast<bool*>(user) = success != 0; };
    finish(loop_of(mainloop_), pa_context_kill_sink_input(context_of(context_), index, cb, &ok));
    return ok;
}

// The process id keeps names apart between test processes running at once; within one process the
// tags must differ. A failed load shows only through loaded().
TestSink::TestSink(PulseAdmin& admin, const std::string& tag, std::uint32_t rate, std::uint32_t channels)
    : admin_(admin), name_("vokari_audio_" + tag + "_" + std::to_string(::getpid())), channels_(channels) {
    load(rate);
}

TestSink::~TestSink() { unload(); }

bool TestSink::load(std::uint32_t rate) {
    module_ = admin_.load_module("module-null-sink", "sink_name=" + name_ + " rate=" + std::to_string(rate) +
                                                         " channels=" + std::to_string(channels_));
    return module_.has_value();
}

void TestSink::unload() {
    if (module_) admin_.unload_module(*module_);
    // Clearing the index makes a second call do nothing, so the destructor can follow an explicit
    // unload.
    module_.reset();
}

bool TestSink::reload(std::uint32_t rate) {
    // Must come first: load() overwrites module_, and the old index is needed to remove the old
    // sink.
    unload();
    return load(rate);
}

}  // namespace vokari::audio::test
