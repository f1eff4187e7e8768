// The fake voice cloning services: blocking sockets, a thread per connection.
#include "vokari/peers/voice_clone_peer.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "vokari/peers/test_ca.hpp"

namespace vokari::peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

namespace {

// The fold works byte by byte. The cast to unsigned char matters because std::tolower is undefined
// for a negative char other than EOF.
std::string lower_name(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

CloneAnswer json_reply(unsigned status, const Json& body) { return CloneAnswer{CloneAnswer::Kind::Reply, status, body.dump()}; }

}  // namespace

// Matches the name exactly, so callers must pass it in lower case, as the log stores it. If a
// header was sent twice, the first value wins; a missing header gives nullopt, which is distinct
// from an empty value.
std::optional<std::string> CloneRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

// The io_context is never run: every socket call blocks on its own thread, and a connection
// carries one request. The mutex guards the connection lists, the scripts and the log, and through
// handle() also the state that the derived answer() methods change.
struct VoiceClonePeer::Impl {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    std::thread accept_thread;
    std::atomic<bool> stopping{false};
    bool stopped = false;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::thread> connections;
    std::vector<std::shared_ptr<asio::ssl::stream<tcp::socket>>> open_streams;
    std::deque<CloneAnswer> scripts;
    std::vector<CloneRequest> log;
    VoiceClonePeer* owner = nullptr;

    // Takes one connection from handshake to close. A failed handshake or an unreadable request
    // ends it before handle(), so such a connection never shows up in the log.
    void serve(const std::shared_ptr<asio::ssl::stream<tcp::socket>>& stream) {
        beast::error_code ec;
        stream->handshake(asio::ssl::stream_base::server, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::request_parser<http::string_body> parser;
        // Beast caps a request body at 1 MB by default, which base64 audio can exceed. Above this
        // higher limit the read fails and nothing is logged.
        parser.body_limit(64 * 1024 * 1024);
        http::read(*stream, buffer, parser, ec);
        if (ec) return;
        req = parser.release();
        CloneRequest r;
        r.method = std::string(req.method_string());
        r.target = std::string(req.target());
        for (const auto& f : req) r.headers.emplace_back(lower_name(std::string(f.name_string())), std::string(f.value()));
        r.body = req.body();
        CloneAnswer answer = owner->handle(r);
        switch (answer.kind) {
            case CloneAnswer::Kind::CloseAfterRequest:
                // Shuts the TCP socket under the TLS layer, so the client gets neither an HTTP
                // byte nor a TLS close notification.
                beast::get_lowest_layer(*stream).shutdown(tcp::socket::shutdown_both, ec);
                beast::get_lowest_layer(*stream).close(ec);
                return;
            case CloneAnswer::Kind::NeverAnswer: {
                std::unique_lock lock(mutex);
                // The stream stays open while this waits, so the client sees silence, not a close.
                // Requests logged meanwhile also wake it, hence the predicate on stopping.
                changed.wait(lock, [&] { return stopping.load(); });
                return;
            }
            case CloneAnswer::Kind::OversizeBody: {
                http::response<http::string_body> res{http::status::ok, 11};
                res.set(http::field::content_type, "application/json");
                // The wrapper adds 10 bytes to the padding, so the body is 1048576 + 16 + 10 =
                // 1048602 bytes of valid JSON. The scripted status and body are ignored here: the
                // reply is a 200.
                res.body() = "{\"pad\":\"" + std::string(1024 * 1024 + 16, 'x') + "\"}";
                if (answer.declare_length) res.prepare_payload();
                else res.chunked(true);
                http::write(*stream, res, ec);
                stream->shutdown(ec);
                return;
            }
            case CloneAnswer::Kind::Reply:
                break;
        }
        http::response<http::string_body> res{static_cast<http::status>(answer.status), 11};
        res.set(http::field::content_type, "application/json");
        res.body() = answer.body;
        res.prepare_payload();
        // Tells the client not to reuse the connection, since serve() reads no second request.
        res.keep_alive(false);
        http::write(*stream, res, ec);
        stream->shutdown(ec);
    }

    void accept_loop() {
        for (;;) {
            beast::error_code ec;
            tcp::socket socket(io);
            acceptor.accept(socket, ec);
            // stop() wakes the blocking accept with a connection of its own. Checking stopping
            // here drops that connection before it gets a stream or a thread.
            if (stopping || ec) return;
            auto stream = std::make_shared<asio::ssl::stream<tcp::socket>>(std::move(socket), tls);
            // The stream and its thread are recorded under one lock. The new thread may start at
            // once, but it waits in handle() if it gets there before the lock is released.
            std::lock_guard lock(mutex);
            open_streams.push_back(stream);
            connections.emplace_back([this, stream] { serve(stream); });
        }
    }
};

VoiceClonePeer::VoiceClonePeer(const std::vector<std::string>& hosts) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    std::vector<std::string> names{"localhost", "127.0.0.1"};
    names.insert(names.end(), hosts.begin(), hosts.end());
    const auto key = TestCa::shared().issue(names);
    impl_->tls.use_certificate_chain(asio::buffer(key.cert_pem));
    impl_->tls.use_private_key(asio::buffer(key.key_pem), asio::ssl::context::pem);
    // Port 0 lets the system pick a free port, so several peers can run side by side; port() reads
    // the chosen number back from the acceptor.
    tcp::endpoint ep(asio::ip::address_v4::loopback(), 0);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    // Started last, because the loop uses the certificate, the listening socket and the owner set
    // above.
    impl_->accept_thread = std::thread([this] { impl_->accept_loop(); });
}

VoiceClonePeer::~VoiceClonePeer() { stop(); }

// The order matters: set the flag, wake and join the accept thread, then shut the streams. Once
// the accept thread is gone no connection can be added, so the lists are final. The stopped flag
// is a plain bool that makes a second call return at once, as when the base destructor follows a
// derived one.
void VoiceClonePeer::stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->stopping = true;
    beast::error_code ec;
    {
        tcp::socket poke(impl_->io);
        poke.connect(impl_->acceptor.local_endpoint(), ec);
    }
    impl_->accept_thread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl_->mutex);
        // Shutting the sockets makes blocked handshakes, reads and writes in serve() return with
        // an error, so that the joins below can finish.
        for (auto& s : impl_->open_streams) beast::get_lowest_layer(*s).shutdown(tcp::socket::shutdown_both, ec);
        // The threads are moved out and joined without the lock, since a connection still inside
        // handle() needs the mutex to finish.
        threads = std::move(impl_->connections);
    }
    // stopping is set without the mutex, but the mutex was taken in between. A NeverAnswer thread
    // is therefore either already waiting and gets this notification, or checks the predicate
    // later and sees the flag.
    impl_->changed.notify_all();
    for (auto& t : threads) t.join();
}

std::uint16_t VoiceClonePeer::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string VoiceClonePeer::authority() const { return "127.0.0.1:" + std::to_string(port()); }
const std::string& VoiceClonePeer::ca_pem() { return TestCa::shared().cert_pem(); }

void VoiceClonePeer::script(CloneAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts.push_back(std::move(answer));
}

// The lock is held while answer() runs, so derived classes need no lock for their counters and
// slots. In return, nothing called from answer() may call script(), requests(), wait_requests() or
// set_slot() on the same peer: the mutex is not recursive. A scripted answer skips answer()
// altogether, so it creates no voice and trains no slot.
CloneAnswer VoiceClonePeer::handle(const CloneRequest& request) {
    CloneAnswer answer;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->log.push_back(request);
        if (!impl_->scripts.empty()) {
            answer = std::move(impl_->scripts.front());
            impl_->scripts.pop_front();
        } else {
            answer = this->answer(request);
        }
    }
    // Wakes wait_requests(). The request was logged and its answer decided under one lock, so a
    // waiter sees the service state after the request, though the reply may not have been sent
    // yet.
    impl_->changed.notify_all();
    return answer;
}

std::vector<CloneRequest> VoiceClonePeer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

// Counts all requests since construction, not since the call: with one already logged, n = 2 waits
// for one more. Returns false if the limit passes first.
bool VoiceClonePeer::wait_requests(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->log.size() >= n; });
}

// Checks go from route to key to body shape, and only then to reject_creations, so a malformed
// request gets its own message even when creations are turned down.
CloneAnswer QwenClonePeer::answer(const CloneRequest& request) {
    if (request.target != "/api/v1/services/audio/tts/customization" || request.method != "POST") {
        return json_reply(404, {{"code", "NotFound"}, {"message", "no such route"}});
    }
    const auto authorization = request.header("authorization");
    // "Bearer " has 7 characters, so a size above 7 means at least one character of key. With a
    // set key, a missing header compares unequal to the string and also ends in 401.
    const bool key_ok = api_key_.empty() ? authorization && authorization->size() > 7 && authorization->starts_with("Bearer ")
                                         : authorization == "Bearer " + api_key_;
    if (!key_ok) {
        return json_reply(401, {{"code", "InvalidApiKey"}, {"message", "Invalid API-key provided."}});
    }
    // With exceptions off, bad JSON gives a discarded value. It is not an object, so it ends in
    // the 400 below.
    Json body = Json::parse(request.body, nullptr, false);
    const Json* input = body.is_object() && body.contains("input") ? &body["input"] : nullptr;
    const bool well_formed = input && input->is_object() && body.value("model", "") == "qwen-voice-enrollment" &&
                             input->value("action", "") == "create" && input->contains("audio") &&
                             (*input)["audio"].is_object() &&
                             (*input)["audio"].value("data", "").starts_with("data:audio/wav;base64,") &&
                             input->contains("preferred_name") && (*input)["preferred_name"].is_string() &&
                             input->contains("target_model") && (*input)["target_model"].is_string();
    if (!well_formed) return json_reply(400, {{"code", "InvalidParameter"}, {"message", "bad request"}});
    if (reject_creations) {
        return json_reply(400, {{"code", "InvalidParameter"}, {"message", "The reference audio cannot be used for cloning."}});
    }
    ++created_;
    const std::string voice = "qwen-tts-vc-" + (*input)["preferred_name"].get<std::string>() + "-voice-" +
                              std::to_string(created_);
    // Runs before the reply goes out, so the voice is known elsewhere before the client can use
    // its id. The first creation with preferred_name "ann" reports "qwen-tts-vc-ann-voice-1". The
    // peer's mutex is held during the call.
    if (on_created) on_created(voice);
    // The counter also sets the last digit of the creation time; the remainder keeps it to one
    // digit, so the 12th voice ends in ":02".
    return json_reply(200, {{"request_id", "req-" + std::to_string(created_)},
                            {"output",
                             {{"voice", voice},
                              {"target_model", (*input)["target_model"]},
                              {"gmt_create", "2026-12-18 10:00:0" + std::to_string(created_ % 10)}}}});
}

// Replaces a slot already stored under this id. For a postpaid voice the id is the custom one, not
// the "S_" speaker id.
void DoubaoClonePeer::set_slot(std::string id, Slot slot) {
    std::lock_guard lock(impl_->mutex);
    slots_[std::move(id)] = std::move(slot);
}

CloneAnswer DoubaoClonePeer::answer(const CloneRequest& request) {
    const bool query = request.target == "/api/v3/tts/get_voice";
    const bool train = request.target == "/api/v3/tts/voice_clone";
    if ((!query && !train) || request.method != "POST") return json_reply(404, {{"code", 404}, {"message", "no such route"}});
    const auto key = request.header("x-api-key");
    // The missing header is covered in both branches: tested directly for an empty api_key_, and
    // unequal to any string otherwise.
    if (api_key_.empty() ? !key || key->empty() : key != api_key_) {
        return json_reply(401, {{"code", 45000010}, {"message", "invalid key"}});
    }
    if (!request.header("x-api-request-id")) return json_reply(400, {{"code", 45000001}, {"message", "request id"}});
    Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("speaker_id") || !body["speaker_id"].is_string()) {
        return json_reply(400, {{"code", 45000001}, {"message", "speaker_id"}});
    }
    // The literal "custom_speaker_id" in speaker_id marks a postpaid voice; its real id is then in
    // the field of that name.
    const bool postpaid = body["speaker_id"] == "custom_speaker_id";
    const std::string id = postpaid ? body.value("custom_speaker_id", "") : body["speaker_id"].get<std::string>();
    auto it = slots_.find(id);
    if (it == slots_.end()) {
        if (!postpaid) return json_reply(403, {{"code", 45000030}, {"message", "speaker not in account"}});
        // A query is enough to add a postpaid slot. For id "ann" it starts with status 0 and
        // speaker id "S_ann", and takes 10 trainings and model_5 from the defaults.
        it = slots_.emplace(id, Slot{0, "S_" + id}).first;
    }
    Slot& slot = it->second;
    if (train) {
        if (!body.contains("audio") || !body["audio"].is_object() || body["audio"].value("format", "") != "wav") {
            return json_reply(400, {{"code", 45000001}, {"message", "audio"}});
        }
        if (reject_trainings) {
            return json_reply(400, {{"code", 45000001}, {"message", "the reference audio cannot be used for training"}});
        }
        // A count of 10 becomes 9. At 0 it stays 0 and the training still goes through; without a
        // count there is nothing to lower.
        if (slot.available_training_times && *slot.available_training_times > 0) --*slot.available_training_times;
        slot.status = status_after_training;
        if (!postpaid) slot.speaker_id = id;
    }
    // Training and query share this reply, so a training answers with the status it has just set.
    // At status 0 the speaker id and the model list are left out.
    Json reply{{"status", slot.status}, {"create_time", 1766052000000LL}};
    if (slot.status != 0) reply["speaker_id"] = postpaid ? slot.speaker_id : id;
    if (postpaid) reply["custom_speaker_id"] = id;
    if (slot.available_training_times) reply["available_training_times"] = *slot.available_training_times;
    if (slot.model_5 && slot.status != 0) reply["speaker_status"] = Json::array({{{"model_type", 5}, {"demo_audio", "https://example.invalid/demo.wav"}}});
    reply["BaseResp"] = {{"StatusCode", 0}};
    return json_reply(200, reply);
}

// The handler keeps a reference, so clones must outlive its use by the server. Going through
// handle() means that scripts and the log work here too.
void serve_clones_on(WsServer& server, VoiceClonePeer& clones) {
    server.on_http([&clones](const HttpExchange& exchange) {
        CloneRequest request{exchange.method, exchange.target, {}, exchange.body};
        for (const auto& [name, value] : exchange.headers) request.headers.emplace_back(lower_name(name), value);
        const auto answer = clones.handle(request);
        // Closing, silence and oversize bodies are carried out on the peer's own socket, which
        // this route does not have, so those scripts become an empty 500.
        if (answer.kind != CloneAnswer::Kind::Reply) return HttpReply{500, {}, {}};
        return HttpReply{answer.status, {{"Content-Type", "application/json"}}, answer.body};
    });
}

}  // namespace vokari::peers
