#pragma once
// The loopback media hub: the simulated RTC SDK's connections meet here over TCP on 127.0.0.1.
// Members join a channel with a uid and a token; every audio frame a member sends reaches the
// other members of its channel. Tests (and the fake product service) steer it: refuse renewals,
// fault a member, mark a member re-connecting.
#include <cstdint>
#include <memory>
#include <string>

namespace vokari::rtc_hub {

class MediaHub {
public:
    // Listens on 127.0.0.1 at a port the system chooses; null when it cannot listen.
    static std::unique_ptr<MediaHub> start();
    ~MediaHub();
    MediaHub(const MediaHub&) = delete;
    MediaHub& operator=(const MediaHub&) = delete;

    std::uint16_t port() const;
    // "127.0.0.1:<port>", the form the simulated SDK's settings take.
    std::string address() const;

    void set_renewals_refused(bool refused);
    // Joins whose token equals this text are refused (empty: none).
    void set_refused_token(std::string token);
    // False when no such member is connected.
    bool fault(const std::string& channel, std::uint32_t uid);
    bool set_reconnecting(const std::string& channel, std::uint32_t uid, bool reconnecting);

    std::size_t members(const std::string& channel) const;
    std::uint64_t relayed_frames() const;
    std::uint64_t accepted_renewals() const;

    struct State;

private:
    explicit MediaHub(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace vokari::rtc_hub
