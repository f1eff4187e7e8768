#pragma once
// The sample ring behind a playback queue: indices count modulo twice the capacity so that a
// full ring and an empty ring differ. Each end is used by one thread at a time (the queue's
// locks see to that); the storage is freed with the last end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace vokari::audio::detail {

struct RingStorage {
    explicit RingStorage(std::uint64_t cap) : data(std::make_unique_for_overwrite<float[]>(cap)), capacity(cap) {}
    std::unique_ptr<float[]> data;
    std::uint64_t capacity;
    std::atomic<std::uint64_t> write{0};
    std::atomic<std::uint64_t> read{0};
    // Producer-only counts of samples since the ring was made: those written, the end of the
    // stretch mapped in ahead of the writer, and the end of the consumed stretch whose pages
    // were given back.
    std::uint64_t written = 0;
    std::uint64_t mapped = 0;
    std::uint64_t released = 0;

    std::uint64_t wrap() const { return capacity * 2; }
    std::uint64_t slot(std::uint64_t index) const { return index >= capacity ? index - capacity : index; }
    std::uint64_t advance(std::uint64_t index, std::uint64_t n) const {
        const std::uint64_t room = wrap() - index;
        return n >= room ? n - room : index + n;
    }
    std::uint64_t readable(std::uint64_t write_index, std::uint64_t read_index) const {
        return write_index >= read_index ? write_index - read_index : write_index + wrap() - read_index;
    }
};

struct RingProducer {
    std::shared_ptr<RingStorage> ring;
    std::uint64_t write = 0;
    std::uint64_t cached_read = 0;
};

struct RingConsumer {
    std::shared_ptr<RingStorage> ring;
    std::uint64_t read = 0;
    std::uint64_t cached_write = 0;
};

inline std::pair<std::unique_ptr<RingProducer>, std::unique_ptr<RingConsumer>> make_ring(std::uint64_t capacity) {
    auto storage = std::make_shared<RingStorage>(capacity);
    auto p = std::make_unique<RingProducer>();
    auto c = std::make_unique<RingConsumer>();
    p->ring = storage;
    c->ring = std::move(storage);
    return {std::move(p), std::move(c)};
}

}  // namespace vokari::audio::detail
