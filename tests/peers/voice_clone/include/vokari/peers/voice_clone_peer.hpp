#pragma once
// Fakes of the voice cloning services on 127.0.0.1 over HTTPS (a certificate of the test CA).
// The Qwen fake creates voices from checked creation requests; the Doubao fake keeps voice slots,
// answers "get_voice" and trains a slot on "voice_clone". Tests can script the next answer: a
// status and body, a close right after reading the request, an answer that never comes (until the
// peer stops) or a body past the client's cap. Every request is logged.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

struct CloneRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::optional<std::string> header(std::string_view name) const;
};

struct CloneAnswer {
    enum class Kind : std::uint8_t { Reply, CloseAfterRequest, NeverAnswer, OversizeBody };
    Kind kind = Kind::Reply;
    unsigned status = 200;
    std::string body;
    bool declare_length = true;  // OversizeBody: with a Content-Length (else chunked)
};

class VoiceClonePeer {
public:
    // Certified for 127.0.0.1, localhost and these names (the service hosts a test resolves here).
    explicit VoiceClonePeer(const std::vector<std::string>& hosts = {});
    virtual ~VoiceClonePeer();
    VoiceClonePeer(const VoiceClonePeer&) = delete;
    VoiceClonePeer& operator=(const VoiceClonePeer&) = delete;

    std::uint16_t port() const;
    std::string authority() const;  // "127.0.0.1:port"
    static const std::string& ca_pem();

    // The next request gets this answer instead of the service's (queued in order).
    void script(CloneAnswer answer);
    // Logs a request that reached the service some other way (another server's route) and gives
    // the answer this peer would have given on its own port.
    CloneAnswer handle(const CloneRequest& request);
    std::vector<CloneRequest> requests() const;
    bool wait_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Stops accepting, ends every open connection and waits for them (the destructor does too).
    void stop();

    struct Impl;

protected:
    virtual CloneAnswer answer(const CloneRequest& request) = 0;
    std::unique_ptr<Impl> impl_;
};

// POST /api/v1/services/audio/tts/customization with "Authorization: Bearer <key>" (an empty
// key: any non-empty key).
class QwenClonePeer final : public VoiceClonePeer {
public:
    explicit QwenClonePeer(std::string api_key, const std::vector<std::string>& hosts = {})
        : VoiceClonePeer(hosts), api_key_(std::move(api_key)) {}
    ~QwenClonePeer() override { stop(); }

    // Every well-formed creation is turned down as the service turns down a reference it cannot
    // use: HTTP 400 with its code "InvalidParameter". Set before the first request.
    bool reject_creations = false;
    // Told each voice id it creates, so that a translation service beside it can take the voice.
    // Set before the first request.
    std::function<void(const std::string&)> on_created;

protected:
    CloneAnswer answer(const CloneRequest& request) override;

private:
    std::string api_key_;
    int created_ = 0;
};

// POST /api/v3/tts/get_voice and /api/v3/tts/voice_clone with "X-Api-Key" (an empty key: any
// non-empty key).
class DoubaoClonePeer final : public VoiceClonePeer {
public:
    explicit DoubaoClonePeer(std::string api_key, const std::vector<std::string>& hosts = {})
        : VoiceClonePeer(hosts), api_key_(std::move(api_key)) {}
    ~DoubaoClonePeer() override { stop(); }

    struct Slot {
        int status = 0;  // 0 not found, 1 training, 2 ready, 3 failed, 4 active
        std::string speaker_id;
        std::optional<std::int64_t> available_training_times = 10;
        bool model_5 = true;
    };
    // Prepaid slots exist in the account; postpaid ones appear on their first training.
    void set_slot(std::string id, Slot slot);
    // A trained slot answers with this status (1 training by default).
    int status_after_training = 1;
    // Every well-formed training is turned down as the service turns down a reference it cannot
    // use: HTTP 400 with its code 45000001; the slot is left as it was. Set before the first request.
    bool reject_trainings = false;

protected:
    CloneAnswer answer(const CloneRequest& request) override;

private:
    std::string api_key_;
    std::map<std::string, Slot> slots_;
};

// The clone requests that reach `server` (the host of the translation service they belong to) go
// to `clones`, logged there and answered as it answers on its own port.
void serve_clones_on(WsServer& server, VoiceClonePeer& clones);

}  // namespace vokari::peers
