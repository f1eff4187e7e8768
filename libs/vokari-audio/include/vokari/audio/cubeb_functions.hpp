#pragma once
// The libcubeb calls of the audio controller, as one table. A controller normally uses the real
// library; test builds may start one whose table replaces some entries (a failing enumeration,
// a 64-channel device) and keeps the rest.
#include <cubeb/cubeb.h>

namespace vokari::audio {

struct CubebFunctions {
    decltype(&cubeb_init) init = &cubeb_init;
    decltype(&cubeb_get_backend_id) get_backend_id = &cubeb_get_backend_id;
    decltype(&cubeb_enumerate_devices) enumerate_devices = &cubeb_enumerate_devices;
    decltype(&cubeb_device_collection_destroy) device_collection_destroy = &cubeb_device_collection_destroy;
    decltype(&cubeb_get_preferred_sample_rate) get_preferred_sample_rate = &cubeb_get_preferred_sample_rate;
    decltype(&cubeb_get_min_latency) get_min_latency = &cubeb_get_min_latency;
    decltype(&cubeb_stream_init) stream_init = &cubeb_stream_init;
    decltype(&cubeb_stream_register_device_changed_callback) register_device_changed_callback =
        &cubeb_stream_register_device_changed_callback;
    decltype(&cubeb_stream_start) stream_start = &cubeb_stream_start;
    decltype(&cubeb_stream_stop) stream_stop = &cubeb_stream_stop;
    decltype(&cubeb_stream_get_latency) stream_get_latency = &cubeb_stream_get_latency;
    decltype(&cubeb_stream_destroy) stream_destroy = &cubeb_stream_destroy;
    decltype(&cubeb_destroy) destroy = &cubeb_destroy;
};

}  // namespace vokari::audio
