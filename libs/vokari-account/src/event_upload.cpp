/*
 * Sends client events to the service in batches from a background thread, which ends once its
 * channel closes or the account state is gone. Events enter through the bounded channel behind the
 * returned sink, move into the Uploader's own queue and leave in POST requests, one at a time. The
 * session is consulted under its lock before a batch is taken, so events go out only with a token
 * of the identity they carry. The answer decides what follows: acknowledged events are done,
 * missing ones are retried after growing delays, and a refusal drops the batch.
 */
#include "vokari/account/event_upload.hpp"

#include <algorithm>
#include <atomic>
#include <array>
#include <deque>
#include <system_error>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "vokari/account/requests.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/strict_json.hpp"

namespace vokari::account {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

// Raised in spawn_uploader before the thread exists, so a thread that ends at once cannot take the
// unsigned count below zero.
std::atomic<std::size_t> g_running{0};

constexpr std::size_t kQueueLimit = 128;
constexpr std::size_t kBatchLimit = 16;
constexpr std::size_t kAnswerCap = 32768;
// Indexed by the attempts already made: the first failure waits 2 s, the second 5 s. The eighth
// send comes at least 412 s after the first (2+5+15+30+60+120+180), and take_batch removes the
// event once attempts reaches 8.
constexpr std::array<std::chrono::seconds, 8> kRetryDelays{2s, 5s, 15s, 30s, 60s, 120s, 180s, 180s};

struct Uploader {
    async::Receiver<PendingClientEvent> receiver;
    std::weak_ptr<SessionLock> state;
    HttpClient http;
    Url url;
    std::function<Clock::time_point()> now;
    std::shared_ptr<UploaderProgress> progress;
    std::deque<PendingClientEvent> queue;

    // A full queue drops the newcomer, not the oldest entry. Entries coming back through retry
    // find room, because their batch was taken out of this queue and nothing is added while its
    // request runs.
    void keep(PendingClientEvent entry) {
        if (queue.size() < kQueueLimit) queue.push_back(std::move(entry));
    }

    void retry(std::vector<PendingClientEvent> batch) {
        const auto at = now();
        for (auto& entry : batch) {
            const std::size_t index = std::min<std::size_t>(entry.attempts, kRetryDelays.size() - 1);
            ++entry.attempts;
            entry.due_at = at + kRetryDelays[index];
            keep(std::move(entry));
        }
    }

    // The due batch and its token, taken under the account-state lock; nothing when the uploader
    // must end (set `end`).
    std::optional<std::pair<std::vector<PendingClientEvent>, std::string>> take_batch(bool& end) {
        // The weak reference keeps the uploader from prolonging the session's life. shared is
        // declared before guard, so the lock is released before the state it belongs to can be
        // destroyed.
        auto shared = state.lock();
        if (!shared) {
            end = true;
            return std::nullopt;
        }
        auto guard = shared->lock();
        if (guard.poisoned()) {
            end = true;
            return std::nullopt;
        }
        const auto at = now();
        // What survives belongs to the current session, even if its token still has to be waited
        // for. An event queued at 0 s is removed from 600 s on, however few attempts it has had.
        std::erase_if(queue, [&](const PendingClientEvent& e) {
            return e.queued_at + 600s <= at || e.attempts > 7 ||
                   upload_access_token(*guard, e.identity, at).kind == UploadAccess::Stale;
        });
        auto due = std::find_if(queue.begin(), queue.end(), [&](const PendingClientEvent& e) { return e.due_at <= at; });
        if (due == queue.end()) return std::nullopt;
        // The queue is not sorted by due time, so the first due entry is brought to the front and
        // those skipped go to the back. With A not due and B and C due, A B C becomes B C A; the
        // loop can take B and C and leaves A.
        std::rotate(queue.begin(), due, queue.end());
        auto access = upload_access_token(*guard, queue.front().identity, at);
        if (access.kind != UploadAccess::Ready) return std::nullopt;
        const AccountIdentity identity = queue.front().identity;
        std::vector<PendingClientEvent> batch;
        while (!queue.empty() && batch.size() < kBatchLimit && queue.front().identity == identity &&
               queue.front().due_at <= at) {
            batch.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        return std::pair{std::move(batch), std::move(access.token)};
    }

    // The request ran without the lock, so the session may have changed since; only the same user
    // and generation are switched off. The next take_batch then finds the queued events Stale and
    // removes them.
    void switch_off(const std::string& user_id, std::uint64_t generation) {
        auto shared = state.lock();
        if (!shared) return;
        auto guard = shared->lock();
        if (guard.poisoned()) return;
        AccountSession& s = *guard;
        if (!s.logged_out && s.generation == generation && s.profile && s.profile->user.id == user_id) {
            s.client_events_enabled = false;
        }
    }

    Task<void> run() {
        for (;;) {
            // The 250 ms limit brings the loop round without new events, which is how retries that
            // have fallen due get sent.
            auto [poll, first] = co_await receiver.receive_for(250ms);
            if (poll == async::Poll::Closed) co_return;
            if (first) keep(std::move(*first));
            while (auto more = receiver.try_receive()) keep(std::move(*more));
            bool end = false;
            auto taken = take_batch(end);
            if (end) co_return;
            progress->held = queue.size();
            ++progress->passes;
            if (!taken) continue;
            auto batch = std::move(taken->first);
            const AccountIdentity identity = batch.front().identity;

            // Each event's to_json() text is pasted in as finished JSON, so only the user id is
            // escaped here. The replace handler substitutes invalid UTF-8, where the default one
            // would throw out of the coroutine.
            std::string body = "{\"expected_user_id\":" +
                               nlohmann::json(identity.user_id).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                               ",\"events\":[";
            for (std::size_t i = 0; i < batch.size(); ++i) {
                if (i) body += ',';
                body += batch[i].event.to_json();
            }
            body += "]}";
            HttpRequest request;
            request.method = "POST";
            request.url = url;
            request.set_json_body(std::move(body));
            request = with_bearer(std::move(request), std::move(taken->second));
            request.deadline = 4s;
            request.body_cap = kAnswerCap;
            auto answer = co_await http.send(std::move(request));
            if (!answer) {
                retry(std::move(batch));
                continue;
            }
            const unsigned status = answer->status;
            if (status >= 200 && status <= 299) {
                // A 2xx whose body is cut off, unreadable or lists more than 16 ids acknowledges
                // nothing, and the whole batch is retried. With 16 events sent and 14 listed, the
                // other 2 are retried.
                auto ids = answer->body_complete ? read_acknowledged(answer->body) : std::nullopt;
                if (!ids || ids->size() > kBatchLimit) {
                    retry(std::move(batch));
                    continue;
                }
                std::erase_if(batch, [&](const PendingClientEvent& e) {
                    return std::find(ids->begin(), ids->end(), e.event.event_id) != ids->end();
                });
                retry(std::move(batch));
            } else if (status == 404) {
                switch_off(identity.user_id, identity.generation);
            } else if (status >= 400 && status <= 499 && status != 429) {
                // Refused for good, a 401 included: the batch is dropped.
            } else {
                retry(std::move(batch));
            }
        }
    }
};

json::JsonResult<std::vector<std::string>> read_ids(const json::Json& value) {
    return json::read_array(value, &json::read<std::string>);
}

}  // namespace

// Stale makes take_batch discard the event, Wait makes it keep the event until a usable token is
// there. A token expiring exactly at now already counts as expired.
UploadAccess upload_access_token(const AccountSession& s, const AccountIdentity& identity, Clock::time_point now) {
    if (s.logged_out || s.generation != identity.generation || !s.profile || s.profile->user.id != identity.user_id ||
        !s.client_events_enabled) {
        return {UploadAccess::Stale, {}};
    }
    if (!s.access_expires_at || *s.access_expires_at <= now || !s.access_token) {
        return {UploadAccess::Wait, {}};
    }
    return {UploadAccess::Ready, *s.access_token};
}

// Accepts {"event_ids":["a","b"]} or a one-element array holding the list, [["a","b"]]. An empty
// list is valid and acknowledges nothing.
std::optional<std::vector<std::string>> read_acknowledged(std::string_view body) {
    auto parsed = json::parse_strict(body);
    if (!parsed) return std::nullopt;
    const json::Json* ids = nullptr;
    if (parsed->is_object()) {
        auto it = parsed->find("event_ids");
        if (it == parsed->end()) return std::nullopt;
        ids = &*it;
    } else if (parsed->is_array() && parsed->size() == 1) {
        ids = &(*parsed)[0];
    } else {
        return std::nullopt;
    }
    auto read = read_ids(*ids);
    if (!read) return std::nullopt;
    return std::move(*read);
}

std::size_t running_uploaders() { return g_running.load(); }

std::shared_ptr<ClientEventSink> spawn_uploader(const AccountClient& client) {
    auto [sender, receiver] = async::make_bounded<PendingClientEvent>(kQueueLimit);
    auto url = join_server_url(client.base(), "/v1/client-events");
    auto progress = std::make_shared<UploaderProgress>();
    auto uploader = std::make_shared<Uploader>(Uploader{std::move(receiver), client.shared_state(), client.http(),
                                                        url ? *url : Url{}, client.clock(), progress, {}});
    const bool addressed = static_cast<bool>(url);
    try {
        ++g_running;
        spawn_guarded(
            "vokari-events",
            [uploader, addressed]() mutable {
                {
                    // The thread gives up its reference to the Uploader before the count falls.
                    // own also has to outlive io, whose coroutine reaches the Uploader through a
                    // plain this pointer.
                    auto own = std::move(uploader);
                    if (addressed) {
                        asio::io_context io(1);
                        asio::co_spawn(io, own->run(), asio::detached);
                        io.run();
                    }
                }
                --g_running;
            },
            [](const std::string&) { --g_running; })
            .detach();
    } catch (const std::system_error&) {
        --g_running;
        // Without the thread every event of the run is dropped at hand-over.
    }
    return std::make_shared<ClientEventSink>(ClientEventSink{std::move(sender), std::move(progress)});
}

}  // namespace vokari::account
