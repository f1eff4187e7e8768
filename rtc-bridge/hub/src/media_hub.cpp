/*
 * Runs a small relay server with blocking sockets: one thread accepts connections and each
 * connection gets a reader thread of its own. The reader threads handle joins, audio and renewals,
 * and pass audio on to the other members of the sender's channel. The member list and join data
 * are shared under the hub's mutex, while each member has a second mutex for writing. Messages are
 * sent after the hub's mutex is released, so a slow receiver does not hold up access to the list.
 * The destructor stops and joins all these threads before the state goes away.
 */
#include "vokari/rtc_hub/media_hub.hpp"

#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "vokari/rtc_hub/wire.hpp"

namespace vokari::rtc_hub {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

struct Member {
    explicit Member(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    // Other members' reader threads and the hub's control calls can write to this socket at the
    // same time; the lock keeps each message whole.
    std::mutex write_mutex;
    // Like `joined`, the channel and uid are written and compared under the hub's mutex.
    std::string channel;
    std::uint32_t uid = 0;
    bool joined = false;  // under the hub's mutex
    std::thread reader;

    bool send(wire::Type type, const std::vector<std::uint8_t>& body) {
        std::lock_guard lock(write_mutex);
        return wire::write_message(socket, type, body);
    }
};

}  // namespace

struct MediaHub::State {
    // Never run, since all socket calls here block. It is declared first so that it is destroyed
    // after the acceptor and the members' sockets that use it.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread accept_thread;

    mutable std::mutex mutex;
    // Members who leave stay listed with `joined` false, because their reader threads still have
    // to be joined by the destructor.
    std::list<std::shared_ptr<Member>> members;
    bool renewals_refused = false;
    std::string refused_token;
    std::atomic<std::uint64_t> relayed{0};
    std::atomic<std::uint64_t> renewals{0};

    // Takes the mutex itself, so the caller must not hold it. The shared pointer keeps the member
    // alive after the lock is released; if two members match, the earlier connection is returned.
    std::shared_ptr<Member> find(const std::string& channel, std::uint32_t uid) const {
        std::lock_guard lock(mutex);
        for (const auto& m : members) {
            if (m->joined && m->channel == channel && m->uid == uid) return m;
        }
        return nullptr;
    }

    // Runs on the member's reader thread until the connection ends or a Hello or Audio body cannot
    // be parsed. Message types without a branch here are ignored.
    void serve(const std::shared_ptr<Member>& member) {
        while (auto message = wire::read_message(member->socket)) {
            if (message->type == wire::Type::Hello) {
                auto hello = wire::parse_hello(message->body);
                if (!hello) break;
                bool refused = false;
                {
                    std::lock_guard lock(mutex);
                    // An empty refused_token switches the check off, so a join with an empty token
                    // is not refused by accident.
                    refused = !refused_token.empty() && hello->token == refused_token;
                    if (!refused) {
                        member->uid = hello->uid;
                        member->channel = hello->channel;
                        member->joined = true;
                    }
                }
                member->send(refused ? wire::Type::Refused : wire::Type::Joined, {});
            } else if (message->type == wire::Type::Audio) {
                auto audio = wire::parse_audio(message->body);
                if (!audio) break;
                std::vector<std::shared_ptr<Member>> targets;
                std::uint32_t from = 0;
                {
                    std::lock_guard lock(mutex);
                    // Audio sent before a successful join is dropped without closing the
                    // connection.
                    if (!member->joined) continue;
                    from = member->uid;
                    for (const auto& m : members) {
                        // Targets are only collected under the lock; the shared pointers keep them
                        // valid for the sends that follow.
                        if (m != member && m->joined && m->channel == member->channel) targets.push_back(m);
                    }
                }
                // The body is built anew with the uid from the join, so receivers see that uid
                // whatever the sender wrote in its audio message. It is built once and shared by
                // all targets.
                const auto body =
                    wire::audio_body(from, audio->rate, audio->channels, audio->frames, audio->timestamp_ms,
                                     audio->pcm.data());
                for (const auto& t : targets) t->send(wire::Type::Audio, body);
                // Counts frames handled, not copies delivered: one frame sent to three members
                // adds 1, and so does one with no listener.
                relayed.fetch_add(1);
            } else if (message->type == wire::Type::Renew) {
                bool refused = false;
                {
                    std::lock_guard lock(mutex);
                    // The answer depends on the hub's switch and on membership; the token in the
                    // message is not looked at.
                    refused = renewals_refused || !member->joined;
                }
                if (!refused) renewals.fetch_add(1);
                wire::Writer w;
                w.u8(refused ? 0 : 1);
                member->send(wire::Type::Renewed, w.bytes());
            }
        }
        std::lock_guard lock(mutex);
        // From here on find(), members() and the relay pass over this connection.
        member->joined = false;
    }

    void accept_loop() {
        while (!stopping.load()) {
            auto member = std::make_shared<Member>(io);
            boost::system::error_code ec;
            acceptor.accept(member->socket, ec);
            // Tells the destructor's wake-up connection from a client. It is tested before the
            // error code, so a failed accept also ends the loop during a stop.
            if (stopping.load()) {
                member->socket.close(ec);
                break;
            }
            if (ec) continue;
            // Sends small messages at once instead of letting TCP gather them, which would delay
            // the audio.
            member->socket.set_option(tcp::no_delay(true), ec);
            std::lock_guard lock(mutex);
            members.push_back(member);
            // The lambda's own shared pointer keeps the member alive while its thread runs.
            member->reader = std::thread([this, member] { serve(member); });
        }
    }
};

std::unique_ptr<MediaHub> MediaHub::start() {
    auto state = std::make_shared<State>();
    boost::system::error_code ec;
    // Port 0 asks the system for a free port; the real number is read back below, once the
    // acceptor is bound.
    const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
    state->acceptor.open(endpoint.protocol(), ec);
    if (!ec) state->acceptor.bind(endpoint, ec);
    if (!ec) state->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return nullptr;
    // Stored before the accept thread starts, because address() and the destructor's wake-up
    // connection need it. Up to here a failure can return null with no thread to stop.
    state->port = state->acceptor.local_endpoint(ec).port();
    if (ec) return nullptr;
    // A raw pointer is enough because the destructor joins this thread before it releases the
    // state.
    State* raw = state.get();
    state->accept_thread = std::thread([raw] { raw->accept_loop(); });
    return std::unique_ptr<MediaHub>(new MediaHub(std::move(state)));
}

MediaHub::MediaHub(std::shared_ptr<State> state) : state_(std::move(state)) {}

MediaHub::~MediaHub() {
    state_->stopping.store(true);
    // A connection of our own wakes the blocking accept.
    {
        boost::system::error_code ec;
        tcp::socket wake(state_->io);
        wake.connect(tcp::endpoint(asio::ip::address_v4::loopback(), state_->port), ec);
        // Once this thread has ended no member can be added, so the list copied below is complete.
        if (state_->accept_thread.joinable()) state_->accept_thread.join();
    }
    std::list<std::shared_ptr<Member>> members;
    {
        std::lock_guard lock(state_->mutex);
        // The copy lets the joins below run without the mutex, which each reader thread needs to
        // take before it can end.
        members = state_->members;
    }
    for (auto& m : members) {
        boost::system::error_code ec;
        // Ends the blocking reads. All members are shut down before the first join, so no reader
        // is left waiting to send to a peer that is still open.
        m->socket.shutdown(tcp::socket::shutdown_both, ec);
    }
    for (auto& m : members) {
        if (m->reader.joinable()) m->reader.join();
        boost::system::error_code ec;
        m->socket.close(ec);
    }
}

std::uint16_t MediaHub::port() const { return state_->port; }

std::string MediaHub::address() const { return "127.0.0.1:" + std::to_string(state_->port); }

void MediaHub::set_renewals_refused(bool refused) {
    std::lock_guard lock(state_->mutex);
    state_->renewals_refused = refused;
}

void MediaHub::set_refused_token(std::string token) {
    std::lock_guard lock(state_->mutex);
    state_->refused_token = std::move(token);
}

// Only sends the message: the member stays joined and its connection stays open. A failed write
// also answers false.
bool MediaHub::fault(const std::string& channel, std::uint32_t uid) {
    auto member = state_->find(channel, uid);
    return member && member->send(wire::Type::Fault, {});
}

bool MediaHub::set_reconnecting(const std::string& channel, std::uint32_t uid, bool reconnecting) {
    auto member = state_->find(channel, uid);
    return member && member->send(reconnecting ? wire::Type::Reconnecting : wire::Type::Resumed, {});
}

// Counts joined members only, so a connection that has not yet sent Hello, was refused or has
// ended is left out.
std::size_t MediaHub::members(const std::string& channel) const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const auto& m : state_->members) n += (m->joined && m->channel == channel) ? 1 : 0;
    return n;
}

std::uint64_t MediaHub::relayed_frames() const { return state_->relayed.load(); }
std::uint64_t MediaHub::accepted_renewals() const { return state_->renewals.load(); }

}  // namespace vokari::rtc_hub
