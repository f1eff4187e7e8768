#pragma once
// The fake RTC service's gateway on the loopback media hub: for each channel of a run it joins
// the hub as the service's member (the channel's gateway uid), hears the user's 10 ms blocks and,
// once the meeting is active and enough of them arrived, "translates" them as the other fakes do:
// the direction's captions go out on the run's meeting socket and a tone (or a fixed voice clip)
// goes back into the channel as 48 kHz mono blocks, one every 10 ms. Tests script how late it
// answers, which of its blocks get lost, extra blocks, and read what it heard and sent.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vokari::peers {

struct GatewayScript {
    // One turn per caption, (source text, translation), in each direction.
    std::vector<std::pair<std::string, std::string>> captions{{"你好", "Hello"}};
    // User blocks heard in a direction, after the meeting became active, before each turn.
    std::size_t blocks_before_turn = 20;
    // A turn's answer begins this long after its blocks were heard.
    std::chrono::milliseconds delay{0};
    // The translated voice of one turn.
    int voice_ms = 1500;
    double tone_hz = 440;
    double tone_level = 0.25;
    // 48 kHz mono samples played (looped) in place of the tone; empty: the tone.
    std::vector<std::int16_t> voice_clip;
    // After the last caption, begin again with the first.
    bool repeat = false;
    // The captions are (Chinese, English): a direction that hears English answers them the other
    // way round, so that each direction's texts are in its own languages.
    bool answer_in_direction_languages = false;
};

// A user block as the gateway heard it.
struct HeardBlock {
    std::uint32_t uid = 0;
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t frames = 0;
    std::int64_t timestamp_ms = 0;
    bool silent = true;
};

class RtcGateway {
public:
    // Hands one service message (JSON text) to the run's meeting socket.
    using MessageSink = std::function<void(std::string)>;

    RtcGateway(std::string hub_address, GatewayScript script = {});
    ~RtcGateway();
    RtcGateway(const RtcGateway&) = delete;
    RtcGateway& operator=(const RtcGateway&) = delete;

    // Joins `channel` as `uid` for the direction (0 speak, 1 listen) of a run; false when the
    // hub cannot be reached or refused the join.
    bool join(const std::string& run_id, std::uint8_t direction, const std::string& channel, std::uint32_t uid,
              const std::string& token, MessageSink sink, const std::string& source_language = {});
    // The service's "active": the run's directions start counting blocks towards their turns.
    void activate(const std::string& run_id);
    // Leaves the run's channels; what they heard and sent stays readable.
    void leave(const std::string& run_id);
    void set_script(GatewayScript script);

    // The next `count` voice blocks of the direction are lost on the way (not sent).
    void drop_blocks(const std::string& run_id, std::uint8_t direction, std::size_t count);
    // One more block of 480 samples, sent at the next beat ahead of the voice.
    void inject_block(const std::string& run_id, std::uint8_t direction, std::vector<std::int16_t> pcm);

    std::vector<HeardBlock> heard(const std::string& run_id, std::uint8_t direction) const;
    std::size_t blocks_sent(const std::string& run_id, std::uint8_t direction) const;
    std::size_t turns(const std::string& run_id, std::uint8_t direction) const;
    // Wait until the run's direction heard (or sent) at least `count` blocks; false after `limit`.
    bool wait_heard(const std::string& run_id, std::uint8_t direction, std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool wait_sent(const std::string& run_id, std::uint8_t direction, std::size_t count,
                   std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
