#pragma once
// The client-event uploader: one thread, "vokari-events", started by the first accepted event of
// the run. It batches due events of one identity (at most 16) to "/v1/client-events", drops what
// the service acknowledges and retries the rest after 2, 5, 15, 30, 60, 120, 180, 180 s.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/account/client_events.hpp"
#include "vokari/core/async_channel.hpp"

namespace vokari::account {

// How far the uploader has got, for the tests: the passes it has made over its queue, and the
// events still held there after the latest one.
struct UploaderProgress {
    std::atomic<std::uint64_t> passes{0};
    std::atomic<std::size_t> held{0};
};

struct ClientEventSink {
    async::Sender<PendingClientEvent> sender;
    std::shared_ptr<const UploaderProgress> progress;
};

// Starts the uploader thread (detached) and gives the sending end of its channel of 128.
std::shared_ptr<ClientEventSink> spawn_uploader(const AccountClient& client);
// Uploader threads that have not ended yet (a process waits for them before it checks for leaks).
std::size_t running_uploaders();

struct UploadAccess {
    enum Kind { Ready, Wait, Stale } kind = Stale;
    std::string token;
};
UploadAccess upload_access_token(const AccountSession& session, const AccountIdentity& identity, Clock::time_point now);

// The ids of an "Acknowledged" answer; nothing when it is unreadable.
std::optional<std::vector<std::string>> read_acknowledged(std::string_view body);

}  // namespace vokari::account
