// The gateway: one hub connection and reader thread per joined channel, and one beat thread that
// answers every 10 ms for all of them (a late beat is not made up, as a real sender's is not).
#include "vokari/peers/rtc_gateway.hpp"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>

#include "vokari/api/server_message.hpp"
#include "vokari/rtc_hub/wire.hpp"

namespace vokari::peers {

namespace asio = boost::asio;
using asio::ip::tcp;
namespace wire = rtc_hub::wire;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kBlockFrames = 480;
constexpr auto kBeat = std::chrono::milliseconds(10);
constexpr double kTwoPi = 6.283185307179586;

// One hub connection with the thread that reads it. Its owner must call close() before letting go
// of it once the reader runs, because destroying a joinable std::thread terminates the process.
struct Member {
    asio::io_context io;
    tcp::socket socket{io};
    std::mutex write_mutex;
    std::thread reader;

    bool send(wire::Type type, const std::vector<std::uint8_t>& body) {
        // Held for one whole message, so that messages sent from two threads cannot interleave on
        // the stream.
        std::lock_guard lock(write_mutex);
        return wire::write_message(socket, type, body);
    }
    // The order matters: shutdown ends the reader's blocking read, the join waits for the thread
    // to leave the socket, and only then is the socket closed. It must not run on the reader
    // thread itself, nor under Impl::mutex, which the reader takes for each audio block.
    void close() {
        boost::system::error_code ec;
        socket.shutdown(tcp::socket::shutdown_both, ec);
        if (reader.joinable()) reader.join();
        socket.close(ec);
    }
};

// One direction of one run.
struct Lane {
    std::string run_id;
    std::uint8_t direction = 0;
    bool hears_english = false;
    std::shared_ptr<Member> member;
    RtcGateway::MessageSink sink;
    bool active = false;
    bool left = false;  // kept for its counts once the run is over
    std::vector<HeardBlock> heard;
    // Blocks heard while active since the last turn began; step() compares it with
    // blocks_before_turn.
    std::size_t heard_in_turn = 0;
    std::size_t turns = 0;
    std::size_t sent = 0;
    // Voice blocks still to be swallowed instead of sent.
    std::size_t to_drop = 0;
    // Set while a turn is due but has not begun; empty otherwise.
    std::optional<Clock::time_point> answer_at;
    // Beats of voice left in the current turn, one 10 ms block each.
    std::size_t voice_left = 0;
    std::size_t clip_at = 0;
    double phase = 0;
    // Grows by 10 on each beat until the lane is left, whether or not a block goes out, so pauses
    // show up as gaps in the timestamps.
    std::int64_t stamp_ms = 0;
    std::deque<std::vector<std::int16_t>> injected;
};

std::string caption_message(const Lane& lane, const std::string& text, api::CaptionSide side) {
    api::OutputCaption caption;
    caption.source_id = "gateway-" + lane.run_id;
    // step() raises turns before it calls this, so numbering starts at 1 and both captions of a
    // turn share an id: "segment-0-1" for the first turn of direction 0.
    caption.segment_id = "segment-" + std::to_string(lane.direction) + "-" + std::to_string(lane.turns);
    caption.turn = lane.turns;
    caption.provider_start_ms = static_cast<std::uint64_t>(lane.stamp_ms);
    caption.side = side;
    caption.phase = api::CaptionPhase::Final;
    caption.text = text;
    api::Server message{api::Server::Control{static_cast<api::Direction>(lane.direction),
                                             api::OutputControl{api::OutputControl::Caption{caption}}}};
    return api::to_text(message.to_json()).value_or("");
}

}  // namespace

struct RtcGateway::Impl {
    std::string hub_host;
    std::uint16_t hub_port = 0;
    // Guards the script, the lane map and the changing fields of the lanes. It is released before
    // socket writes, sinks and Member::close().
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    GatewayScript script;
    std::map<std::pair<std::string, std::uint8_t>, std::shared_ptr<Lane>> lanes;
    std::atomic<bool> stopping{false};
    // Used only with beat_cv and the stop flag, so the beat's sleep never holds up the users of
    // mutex.
    std::mutex beat_mutex;
    std::condition_variable beat_cv;
    std::thread beat;

    // The caller must hold mutex. Returns null for a run and direction that never joined; a lane
    // that has left is still found.
    std::shared_ptr<Lane> lane(const std::string& run_id, std::uint8_t direction) const {
        auto it = lanes.find({run_id, direction});
        return it == lanes.end() ? nullptr : it->second;
    }

    // Runs on the member's own thread until a read fails, which close() brings about. The lane is
    // held weakly, so this thread does not keep a replaced lane alive.
    void read_loop(std::shared_ptr<Member> member, std::weak_ptr<Lane> weak) {
        while (auto message = wire::read_message(member->socket)) {
            if (message->type != wire::Type::Audio) continue;
            auto audio = wire::parse_audio(message->body);
            if (!audio) continue;
            auto lane = weak.lock();
            if (!lane) return;
            HeardBlock block{audio->uid, audio->rate, audio->channels, audio->frames, audio->timestamp_ms, true};
            // One non-zero sample makes the block not silent; a block without samples stays
            // silent.
            for (auto s : audio->pcm) block.silent = block.silent && s == 0;
            {
                std::lock_guard lock(mutex);
                lane->heard.push_back(block);
                // Audio that comes before activate() is logged as heard but does not bring the
                // first turn closer.
                if (lane->active) ++lane->heard_in_turn;
            }
            changed.notify_all();
        }
    }

    // Makes the next 10 ms of voice: 480 samples at 48000 Hz. The caller must hold mutex, since
    // this reads the script and moves the lane's position in the clip or tone.
    std::vector<std::int16_t> voice_block(Lane& lane) const {
        std::vector<std::int16_t> pcm(kBlockFrames);
        for (auto& sample : pcm) {
            if (!script.voice_clip.empty()) {
                sample = script.voice_clip[lane.clip_at];
                lane.clip_at = (lane.clip_at + 1) % script.voice_clip.size();
            } else {
                sample = static_cast<std::int16_t>(std::lround(std::sin(lane.phase) * script.tone_level * 32767.0));
                // The phase carries over from block to block, so the tone has no jump at the
                // seams. At 1000 Hz a cycle takes 48 samples and a block holds ten; taking off a
                // full turn keeps the phase small.
                lane.phase += kTwoPi * script.tone_hz / 48000.0;
                if (lane.phase > kTwoPi) lane.phase -= kTwoPi;
            }
        }
        return pcm;
    }

    // What one beat does for every lane: the captions of a turn that begins, then its blocks.
    void step() {
        struct Out {
            std::shared_ptr<Member> member;
            std::vector<std::vector<std::int16_t>> blocks;
            std::int64_t first_stamp = 0;
            RtcGateway::MessageSink sink;
            std::vector<std::string> messages;
        };
        // Work is gathered under the lock and done after it. Socket writes can block, and a sink
        // may take its owner's lock, as the one RtcNodePeer passes does.
        std::vector<Out> outs;
        {
            std::lock_guard lock(mutex);
            const auto now = Clock::now();
            for (auto& [key, lane] : lanes) {
                if (lane->left) continue;
                Out out{lane->member, {}, lane->stamp_ms, lane->sink, {}};
                // Without repeat, each caption pair serves one turn, so two pairs give two turns;
                // with repeat, any non-empty list keeps going.
                const bool more = script.repeat ? !script.captions.empty() : lane->turns < script.captions.size();
                // A turn is armed only when the last one has finished its voice and none is
                // already due, so turns of a lane never overlap.
                if (lane->active && more && lane->voice_left == 0 && !lane->answer_at &&
                    lane->heard_in_turn >= script.blocks_before_turn) {
                    lane->answer_at = now + script.delay;
                }
                // Also keeps the modulo below from dividing by zero.
                if (lane->answer_at && script.captions.empty()) lane->answer_at.reset();  // the script changed
                // Uses the same clock reading that armed the turn, so a zero delay starts it in
                // this very beat.
                if (lane->answer_at && now >= *lane->answer_at) {
                    // The pair is copied, so the swap below leaves the script as it is. With two
                    // pairs and repeat, turns 0, 1, 2 take pairs 0, 1, 0.
                    auto [source, translation] = script.captions[lane->turns % script.captions.size()];
                    if (script.answer_in_direction_languages && lane->hears_english) std::swap(source, translation);
                    ++lane->turns;
                    out.messages.push_back(caption_message(*lane, source, api::CaptionSide::Source));
                    out.messages.push_back(caption_message(*lane, translation, api::CaptionSide::Translation));
                    lane->answer_at.reset();
                    // Reset when the turn begins, not when its voice ends: blocks heard during the
                    // voice already count towards the next turn.
                    lane->heard_in_turn = 0;
                    // Whole blocks only: 305 ms gives 30. The first of them can go out in this
                    // same beat, after the captions.
                    lane->voice_left = static_cast<std::size_t>(std::max(0, script.voice_ms / 10));
                }
                // An injected block takes the beat's slot and leaves voice_left alone, so the
                // voice is put off by 10 ms, not shortened.
                if (!lane->injected.empty()) {
                    out.blocks.push_back(std::move(lane->injected.front()));
                    lane->injected.pop_front();
                } else if (lane->voice_left > 0) {
                    --lane->voice_left;
                    auto block = voice_block(*lane);
                    // A dropped block has already been made and counted off voice_left, so the
                    // listener sees a real gap: 30 blocks with to_drop at 2 send 28, and the clip
                    // or tone moves on as if all had gone out.
                    if (lane->to_drop > 0) {
                        --lane->to_drop;
                    } else {
                        out.blocks.push_back(std::move(block));
                    }
                }
                lane->stamp_ms += 10;
                // Counted before the socket write below, so wait_sent() tells that a block was due
                // to go out, not that the hub has it.
                lane->sent += out.blocks.size();
                if (!out.blocks.empty() || !out.messages.empty()) outs.push_back(std::move(out));
            }
        }
        for (auto& out : outs) {
            for (auto& text : out.messages)
                if (out.sink && !text.empty()) out.sink(std::move(text));
            for (auto& pcm : out.blocks) {
                // One stamp is enough, as a lane has at most one block per beat.
                out.member->send(wire::Type::Audio,
                                 wire::audio_body(0, 48000, 1, kBlockFrames, out.first_stamp, pcm.data()));
            }
        }
        if (!outs.empty()) changed.notify_all();
    }

    void beat_loop() {
        auto next = Clock::now();
        while (!stopping.load()) {
            step();
            next += kBeat;
            const auto now = Clock::now();
            // If a step takes 25 ms, next lies 15 ms in the past; moving it to now gives one
            // immediate beat and a fresh 10 ms rhythm instead of a burst.
            if (next < now) next = now;
            std::unique_lock lock(beat_mutex);
            beat_cv.wait_until(lock, next, [this] { return stopping.load(); });
        }
    }
};

RtcGateway::RtcGateway(std::string hub_address, GatewayScript script) : impl_(std::make_unique<Impl>()) {
    const auto colon = hub_address.rfind(':');
    impl_->hub_host = hub_address.substr(0, colon);
    if (colon != std::string::npos) impl_->hub_port = static_cast<std::uint16_t>(std::stoul(hub_address.substr(colon + 1)));
    impl_->script = std::move(script);
    // Started last, since the thread reads the script at once. The raw pointer holds because the
    // destructor joins the thread before impl_ goes.
    impl_->beat = std::thread([impl = impl_.get()] { impl->beat_loop(); });
}

RtcGateway::~RtcGateway() {
    {
        // The flag is set under beat_mutex so that the beat cannot check it, miss the notify and
        // then sleep.
        std::lock_guard lock(impl_->beat_mutex);
        impl_->stopping.store(true);
    }
    impl_->beat_cv.notify_all();
    impl_->beat.join();
    std::map<std::pair<std::string, std::uint8_t>, std::shared_ptr<Lane>> lanes;
    {
        std::lock_guard lock(impl_->mutex);
        // Moved out so that close() joins the readers without holding the mutex they need. The
        // beat has ended by now, so nothing sends on these members any more.
        lanes = std::move(impl_->lanes);
    }
    for (auto& [key, lane] : lanes)
        if (!lane->left) lane->member->close();
}

// Connects, sends Hello and blocks until the hub answers. A false return leaves no lane behind,
// and an earlier lane for the same run and direction stays in place.
bool RtcGateway::join(const std::string& run_id, std::uint8_t direction, const std::string& channel, std::uint32_t uid,
                      const std::string& token, MessageSink sink, const std::string& source_language) {
    auto member = std::make_shared<Member>();
    boost::system::error_code ec;
    // Takes a numeric address only; host names are not resolved.
    const auto address = asio::ip::make_address(impl_->hub_host, ec);
    if (ec) return false;
    member->socket.connect(tcp::endpoint(address, impl_->hub_port), ec);
    if (ec) return false;
    member->socket.set_option(tcp::no_delay(true), ec);
    wire::Writer hello;
    hello.u32(uid);
    hello.text(channel);
    hello.text(token);
    if (!member->send(wire::Type::Hello, hello.bytes())) return false;
    // Read here before the reader thread exists, as two readers would split the stream between
    // them.
    auto answer = wire::read_message(member->socket);
    if (!answer || answer->type != wire::Type::Joined) return false;

    auto lane = std::make_shared<Lane>();
    lane->run_id = run_id;
    lane->direction = direction;
    lane->hears_english = source_language.starts_with("en");
    lane->member = member;
    lane->sink = std::move(sink);
    std::shared_ptr<Lane> replaced;
    {
        std::lock_guard lock(impl_->mutex);
        // For a first join operator[] creates a null entry, so replaced is null. An earlier lane
        // is swapped out under the lock and closed outside it, taking its counts with it.
        replaced = std::exchange(impl_->lanes[{run_id, direction}], lane);
    }
    if (replaced) replaced->member->close();
    member->reader = std::thread([impl = impl_.get(), member, weak = std::weak_ptr<Lane>(lane)] {
        impl->read_loop(member, weak);
    });
    return true;
}

// Reaches the lanes joined so far; one that joins later starts inactive.
void RtcGateway::activate(const std::string& run_id) {
    std::lock_guard lock(impl_->mutex);
    for (auto& [key, lane] : impl_->lanes)
        if (key.first == run_id) lane->active = true;
}

void RtcGateway::leave(const std::string& run_id) {
    std::vector<std::shared_ptr<Lane>> left;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& [key, lane] : impl_->lanes) {
            if (key.first != run_id || lane->left) continue;
            // Marked under the lock so that later beats skip the lane and a second leave() finds
            // nothing to close.
            lane->left = true;
            left.push_back(lane);
        }
    }
    for (auto& lane : left) lane->member->close();
}

void RtcGateway::set_script(GatewayScript script) {
    std::lock_guard lock(impl_->mutex);
    // Takes effect at the next beat, but the turn counts run on: after two turns, a script without
    // repeat needs at least three pairs to make the lane speak again.
    impl_->script = std::move(script);
}

void RtcGateway::drop_blocks(const std::string& run_id, std::uint8_t direction, std::size_t count) {
    std::lock_guard lock(impl_->mutex);
    // Adds to drops still pending; an unknown lane is ignored.
    if (auto lane = impl_->lane(run_id, direction)) lane->to_drop += count;
}

void RtcGateway::inject_block(const std::string& run_id, std::uint8_t direction, std::vector<std::int16_t> pcm) {
    // step() sends exactly 480 samples from this buffer, so short input is padded with zeros and
    // long input is cut.
    pcm.resize(kBlockFrames);
    std::lock_guard lock(impl_->mutex);
    if (auto lane = impl_->lane(run_id, direction)) lane->injected.push_back(std::move(pcm));
}

std::vector<HeardBlock> RtcGateway::heard(const std::string& run_id, std::uint8_t direction) const {
    std::lock_guard lock(impl_->mutex);
    auto lane = impl_->lane(run_id, direction);
    return lane ? lane->heard : std::vector<HeardBlock>{};
}

std::size_t RtcGateway::blocks_sent(const std::string& run_id, std::uint8_t direction) const {
    std::lock_guard lock(impl_->mutex);
    auto lane = impl_->lane(run_id, direction);
    return lane ? lane->sent : 0;
}

std::size_t RtcGateway::turns(const std::string& run_id, std::uint8_t direction) const {
    std::lock_guard lock(impl_->mutex);
    auto lane = impl_->lane(run_id, direction);
    return lane ? lane->turns : 0;
}

bool RtcGateway::wait_heard(const std::string& run_id, std::uint8_t direction, std::size_t count,
                            std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] {
        // Looked up at each wake-up, so a wait may start before the lane has joined.
        auto lane = impl_->lane(run_id, direction);
        return lane && lane->heard.size() >= count;
    });
}

bool RtcGateway::wait_sent(const std::string& run_id, std::uint8_t direction, std::size_t count,
                           std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] {
        auto lane = impl_->lane(run_id, direction);
        return lane && lane->sent >= count;
    });
}

}  // namespace vokari::peers
