#pragma once
// The RTC owner: the one thread, "vokari-rtc-audio", that holds the bridge instance. Other
// threads hand it commands, which it runs one at a time with exclusive access to its state;
// between them it keeps a 10 ms beat that drains the local capture and every joined slot and
// ticks the bridge. An `RtcOwner` is a shared handle; dropping the last one stops the thread
// after the commands queued before it.
//
// Commands can be awaited from an Asio coroutine (the reply is posted to the awaiting
// coroutine's executor, so no runtime thread blocks on the owner) or called blocking from a
// plain thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/core/result.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"
#include "vokari/rtc_desktop/sdk_stream.hpp"

namespace vokari::rtc_desktop {

constexpr std::uint32_t kSlots = VOKARI_RTC_SLOTS;
constexpr std::size_t kSlotQueueBlocks = 100;
constexpr std::size_t kPollsPerSource = 20;
constexpr std::size_t kCommandCapacity = 32;

// A command's answer: its value or its failure's code (RtcOwnerClosed; RtcJoin with the bridge's
// number), which `reply_text` writes as "RTC_OWNER_CLOSED", "RTC_JOIN:-2" where a text goes on.
template <class T>
using Reply = Result<T, Error>;

// The owner thread's state; only that thread touches it.
struct RtcBridgeState {
    std::optional<VenueHardware> venue_hardware;
    RtcBridgeApi api;
    std::array<std::deque<VokariRtcBlock>, kSlots> queues;
    std::optional<std::string> recording_device;
    std::optional<std::string> playout_device;
    std::optional<SdkCapture> capture;
    std::shared_ptr<RenderSlot> render;
    std::array<std::uint64_t, kSlots> serials{};
    std::array<std::uint64_t, kSlots> drop_counts{};
    std::array<std::optional<Error>, kSlots> slot_errors;
    std::uint64_t next_serial = 1;
    bool failed = false;
    bool stop = false;
    bool restart_pending = false;

    // Latches the failure, ends every stream's link (the parked ones too), switches the local
    // paths off and stops the pump after the running command.
    void fail();
    // Ends the links of the open and the parked streams, so that their holders open anew.
    void end_links();
    // Re-creates the instance when a leave left no slot joined: re-selects the devices by name
    // and re-applies the local paths.
    Reply<void> restart_if_pending();
    // Tells the bridge which local paths are in use: capture while `capture` is present,
    // playout while a render state is installed.
    Reply<void> apply_io();
};

// Source 0 (local capture) into the capture writer, every joined slot into its queue, then the
// bridge's own tick.
BridgeResult<void> tick(RtcBridgeState& state);
// Drains up to 20 blocks of one slot into its queue.
BridgeResult<void> poll_slot(RtcBridgeState& state, std::uint32_t slot);

// Loads the bridge on the owner thread; called again for every new owner spawned from it.
class RtcBridgeLoader {
public:
    RtcBridgeLoader(std::filesystem::path bridge, std::filesystem::path sdk, std::string app_id)
        : bridge_(std::move(bridge)), sdk_(std::move(sdk)), app_id_(std::move(app_id)) {}
    BridgeResult<RtcBridgeApi> operator()(RenderSlot& render) const;

    const std::filesystem::path& bridge_path() const { return bridge_; }
    const std::filesystem::path& sdk_path() const { return sdk_; }
    const std::string& app_id() const { return app_id_; }

private:
    std::filesystem::path bridge_;
    std::filesystem::path sdk_;
    std::string app_id_;
};

// One queued command. Destroyed without running (the owner ended first), it answers
// RtcOwnerClosed.
class OwnerCommand {
public:
    virtual ~OwnerCommand() = default;
    virtual void run(RtcBridgeState& state) = 0;
};

template <class T>
using CommandBody = std::function<Reply<T>(RtcBridgeState&)>;

namespace detail {

template <class T>
class BodyCommand final : public OwnerCommand {
public:
    BodyCommand(CommandBody<T> body, std::function<void(Reply<T>)> reply)
        : body_(std::move(body)), reply_(std::move(reply)) {}
    ~BodyCommand() override {
        if (reply_) reply_(Err(Error(ErrorCode::RtcOwnerClosed)));
    }
    void run(RtcBridgeState& state) override {
        auto reply = std::exchange(reply_, nullptr);
        if (state.failed) {
            reply(Err(Error(ErrorCode::RtcOwnerFailed)));
            return;
        }
        reply(body_(state));
    }

private:
    CommandBody<T> body_;
    std::function<void(Reply<T>)> reply_;
};

struct OwnerShared;

}  // namespace detail

class RtcOwner {
public:
    // Builds the loader over the three values and spawns an owner from it.
    static Result<RtcOwner, Error> start(const std::filesystem::path& bridge, const std::filesystem::path& sdk,
                                               const std::string& app_id);
    // Starts the thread and waits until it has loaded the bridge (or failed to).
    static Result<RtcOwner, Error> spawn(std::shared_ptr<const RtcBridgeLoader> loader);

    // The same owner while its thread runs, else a new one spawned from the same loader.
    Result<RtcOwner, Error> shared_or_start() const;

    bool ended() const;
    const std::shared_ptr<const RtcBridgeLoader>& loader() const;
    bool same_owner(const RtcOwner& other) const { return shared_ == other.shared_; }

    // Runs `body` on the owner thread and waits for its reply.
    template <class T>
    Reply<T> call(CommandBody<T> body) const {
        auto promise = std::make_shared<std::promise<Reply<T>>>();
        auto future = promise->get_future();
        submit(std::make_unique<detail::BodyCommand<T>>(
            std::move(body), [promise](Reply<T> r) { promise->set_value(std::move(r)); }));
        return future.get();
    }

    // Runs `body` on the owner thread; the reply resumes the awaiting coroutine on its own
    // executor.
    template <class T>
    boost::asio::awaitable<Reply<T>> async_call(CommandBody<T> body) const {
        auto initiation = [shared = shared_](auto handler, CommandBody<T> command_body) {
            using Handler = decltype(handler);
            auto executor = boost::asio::get_associated_executor(handler);
            auto holder = std::make_shared<std::optional<Handler>>(std::move(handler));
            auto reply = [holder, executor](Reply<T> r) {
                boost::asio::post(executor, [holder, r = std::move(r)]() mutable {
                    Handler h = std::move(**holder);
                    holder->reset();
                    std::move(h)(std::move(r));
                });
            };
            submit_to(shared, std::make_unique<detail::BodyCommand<T>>(std::move(command_body), std::move(reply)));
        };
        return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(Reply<T>)>(
            initiation, boost::asio::use_awaitable, std::move(body));
    }

    // Queues a command without waiting for its reply (the command answers into its own sink).
    void submit(std::unique_ptr<OwnerCommand> command) const { submit_to(shared_, std::move(command)); }

private:
    // Waits while 32 commands are queued; a command the ended owner cannot take is dropped,
    // which answers RtcOwnerClosed.
    static void submit_to(const std::shared_ptr<detail::OwnerShared>& shared, std::unique_ptr<OwnerCommand> command);

    explicit RtcOwner(std::shared_ptr<detail::OwnerShared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<detail::OwnerShared> shared_;
};

}  // namespace vokari::rtc_desktop
