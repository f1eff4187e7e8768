/*
 * Answers libcubeb calls from one process-wide record instead of a sound server. fake_functions
 * puts these functions into a table; they take their results from the settings in FakeCubeb and
 * note there the streams, starts and teardown calls they see. No audio runs by itself: a test
 * fetches a stream's callbacks through last_stream and calls them by hand. The record's mutex
 * guards settings and logs, so several threads can use them.
 */
#include "fake_cubeb.hpp"

#include <cstring>
#include <memory>

namespace vokari::audio::test {
namespace {

struct FakeContextTag {};
// Only its address matters: a non-null handle that the functions here never look into.
FakeContextTag context_tag;

// The infos point into the texts, so both must live and die together.
struct CollectionStorage {
    std::vector<cubeb_device_info> infos;
    std::vector<std::string> texts;
};

// Collections handed out and not yet destroyed.
std::vector<std::unique_ptr<CollectionStorage>>& live_collections() {
    // Guarded by the FakeCubeb mutex, which both callers hold.
    static std::vector<std::unique_ptr<CollectionStorage>> live;
    return live;
}

// Takes the mutex itself, so a caller must have let go of it first: std::mutex is not recursive.
void note(const char* call) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    f.calls.emplace_back(call);
}

int fake_init(cubeb** context, const char*, const char*) {
    *context = reinterpret_cast<cubeb*>(&context_tag);
    return CUBEB_OK;
}

const char* fake_backend(cubeb*) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    // The pointer reaches into the record and holds only until `backend` is next changed, as by
    // reset.
    return f.backend.c_str();
}

int fake_enumerate(cubeb*, cubeb_device_type type, cubeb_device_collection* out) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    if (f.enumerate_result != CUBEB_OK) return f.enumerate_result;
    auto owned = std::make_unique<CollectionStorage>();
    CollectionStorage* storage = owned.get();
    // Two texts per device, so three devices reserve six. Without this a growing vector would move
    // its strings, and pointers already taken from short ones would dangle.
    storage->texts.reserve(f.devices.size() * 2);
    for (const FakeDevice& d : f.devices) {
        cubeb_device_info info{};
        storage->texts.push_back(d.id);
        const char* id = storage->texts.back().c_str();
        storage->texts.push_back(d.name);
        // The handle and the id text can be missing independently of each other.
        info.devid = d.null_handle ? nullptr : id;
        info.device_id = d.has_id ? id : nullptr;
        info.friendly_name = storage->texts.back().c_str();
        info.type = type;
        info.state = d.state;
        info.preferred = CUBEB_DEVICE_PREF_NONE;
        info.max_channels = d.channels;
        info.default_rate = d.rate;
        storage->infos.push_back(info);
    }
    out->device = storage->infos.data();
    out->count = storage->infos.size();
    // Moving the unique_ptr leaves the storage where it is, so out->device stays valid until the
    // collection is destroyed.
    live_collections().push_back(std::move(owned));
    return CUBEB_OK;
}

int fake_collection_destroy(cubeb*, cubeb_device_collection* c) {
    {
        auto& f = FakeCubeb::get();
        std::lock_guard lock(f.mutex);
        auto& live = live_collections();
        std::erase_if(live, [&](const auto& s) { return s->infos.data() == c->device; });
    }
    c->device = nullptr;
    c->count = 0;
    note("collection_destroy");
    return CUBEB_OK;
}

int fake_preferred(cubeb*, std::uint32_t* rate) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    *rate = f.preferred_rate;
    // The rate is written even when the result is a failure.
    return f.preferred_result;
}

int fake_min_latency(cubeb*, cubeb_stream_params*, std::uint32_t* frames) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    *frames = f.min_latency;
    return f.min_latency_result;
}

int fake_stream_init(cubeb*, cubeb_stream** stream, const char*, cubeb_devid input_device,
                     cubeb_stream_params* input_params, cubeb_devid output_device, cubeb_stream_params* output_params,
                     std::uint32_t latency, cubeb_data_callback data, cubeb_state_callback state, void* user) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    if (f.stream_init_result != CUBEB_OK) return f.stream_init_result;
    FakeStream s;
    // If both sets of parameters are given, the output side is the one recorded.
    s.output = output_params != nullptr;
    s.params = s.output ? *output_params : *input_params;
    s.device = s.output ? output_device : input_device;
    s.latency = latency;
    s.data = data;
    s.state = state;
    s.user = user;
    f.streams.push_back(s);
    *stream = reinterpret_cast<cubeb_stream*>(new int(0));
    return CUBEB_OK;
}

int fake_register_changed(cubeb_stream*, cubeb_device_changed_callback) { return CUBEB_OK; }

int fake_start(cubeb_stream*) {
    auto& f = FakeCubeb::get();
    std::lock_guard lock(f.mutex);
    // Counted before the result is given, so a refused start counts too.
    ++f.starts;
    return f.start_result;
}

int fake_stop(cubeb_stream*) {
    note("stream_stop");
    return CUBEB_OK;
}

int fake_latency(cubeb_stream*, std::uint32_t* latency) {
    *latency = 512;
    return CUBEB_OK;
}

void fake_stream_destroy(cubeb_stream* s) {
    // Frees the int that fake_stream_init made as the handle. The entry in `streams` stays, so its
    // callbacks can still be fetched afterwards.
    delete reinterpret_cast<int*>(s);
    note("stream_destroy");
}

void fake_destroy(cubeb*) { note("destroy"); }

}  // namespace

FakeCubeb& FakeCubeb::get() {
    static FakeCubeb fake;
    return fake;
}

void FakeCubeb::reset() {
    // Collections still handed out are left alone, as their holders have yet to destroy them.
    std::lock_guard lock(mutex);
    backend = "fake";
    devices.clear();
    enumerate_result = preferred_result = min_latency_result = stream_init_result = start_result = CUBEB_OK;
    preferred_rate = 44100;
    min_latency = 0;
    starts = 0;
    streams.clear();
    calls.clear();
}

std::vector<std::string> FakeCubeb::calls_snapshot() {
    std::lock_guard lock(mutex);
    return calls;
}

FakeStream FakeCubeb::last_stream() {
    std::lock_guard lock(mutex);
    // A copy, with null callbacks if no stream was created.
    return streams.empty() ? FakeStream{} : streams.back();
}

CubebFunctions fake_functions() {
    CubebFunctions f;
    f.init = fake_init;
    f.get_backend_id = fake_backend;
    f.enumerate_devices = fake_enumerate;
    f.device_collection_destroy = fake_collection_destroy;
    f.get_preferred_sample_rate = fake_preferred;
    f.get_min_latency = fake_min_latency;
    f.stream_init = fake_stream_init;
    f.register_device_changed_callback = fake_register_changed;
    f.stream_start = fake_start;
    f.stream_stop = fake_stop;
    f.stream_get_latency = fake_latency;
    f.stream_destroy = fake_stream_destroy;
    f.destroy = fake_destroy;
    return f;
}

}  // namespace vokari::audio::test
