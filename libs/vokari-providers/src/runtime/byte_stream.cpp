// The two lower layers of the websocket; each instantiates only its own stream's operations.
#include "byte_stream.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/teardown.hpp>

namespace vokari::providers::runtime {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

class PlainLayer final : public ByteStream::Layer {
public:
    explicit PlainLayer(tcp::socket socket) : socket_(std::move(socket)) {}
    ByteStream::executor_type executor() override { return socket_.get_executor(); }
    ByteStream::TlsStream* tls_stream() override { return nullptr; }
    tcp::socket& socket() override { return socket_; }
    void read_some(asio::mutable_buffer into, IoHandler handler) override {
        socket_.async_read_some(into, std::move(handler));
    }
    void write_some(const WriteBuffers& from, IoHandler handler) override {
        socket_.async_write_some(from, std::move(handler));
    }
    void teardown(boost::beast::role_type role, error_code& ec) override {
        boost::beast::websocket::teardown(role, socket_, ec);
    }
    void async_teardown(boost::beast::role_type role, DoneHandler handler) override {
        boost::beast::websocket::async_teardown(role, socket_, asio::bind_executor(socket_.get_executor(), std::move(handler)));
    }

private:
    tcp::socket socket_;
};

class TlsLayer final : public ByteStream::Layer {
public:
    explicit TlsLayer(std::unique_ptr<ByteStream::TlsStream> stream) : stream_(std::move(stream)) {}
    ByteStream::executor_type executor() override { return stream_->get_executor(); }
    ByteStream::TlsStream* tls_stream() override { return stream_.get(); }
    tcp::socket& socket() override { return stream_->next_layer(); }
    void read_some(asio::mutable_buffer into, IoHandler handler) override {
        stream_->async_read_some(into, std::move(handler));
    }
    void write_some(const WriteBuffers& from, IoHandler handler) override {
        // A frame's header and payload as one piece, up to one record: the stream would take
        // only 8 KiB of a sequence at once, so a larger message went out as two records in two
        // sends. Writes come one at a time, so the piece lives until its write completes.
        std::size_t total = 0;
        for (const auto& b : from) total += b.size();
        const std::size_t taken = std::min(total, kRecordBytes);
        if (from.size() <= 1 || taken <= 8192) {
            stream_->async_write_some(from, std::move(handler));
            return;
        }
        piece_.resize(taken);
        asio::buffer_copy(asio::buffer(piece_), from, taken);
        stream_->async_write_some(asio::const_buffer(piece_.data(), taken), std::move(handler));
    }
    void teardown(boost::beast::role_type role, error_code& ec) override {
        boost::beast::teardown(role, *stream_, ec);
    }
    void async_teardown(boost::beast::role_type role, DoneHandler handler) override {
        // The erased handler's own executor cannot be required to never block; the stream's strand
        // is the one it runs on anyway.
        boost::beast::async_teardown(role, *stream_, asio::bind_executor(stream_->get_executor(), std::move(handler)));
    }

private:
    // The most plaintext one TLS record carries.
    static constexpr std::size_t kRecordBytes = 16384;
    std::unique_ptr<ByteStream::TlsStream> stream_;
    std::vector<unsigned char> piece_;
};

}  // namespace

namespace {

// A held write's handler holds the websocket that holds the stream that holds it: when its
// runtime ends first, the runtime's teardown destroys the handler, as it does those of the
// operations it owns, so that the websocket can go.
class HeldWriteRegistry : public asio::execution_context::service {
public:
    static inline asio::execution_context::id id;
    explicit HeldWriteRegistry(asio::execution_context& context) : service(context) {}
    void add(ByteStream::HeldWrite* held) {
        std::lock_guard lock(mutex_);
        held_.insert(held);
    }
    void remove(ByteStream::HeldWrite* held) {
        std::lock_guard lock(mutex_);
        held_.erase(held);
    }

private:
    void shutdown() override;
    std::mutex mutex_;
    std::unordered_set<ByteStream::HeldWrite*> held_;
};

}  // namespace

struct ByteStream::HeldWrite {
    explicit HeldWrite(const executor_type& ex)
        : registry(&asio::use_service<HeldWriteRegistry>(asio::query(ex, asio::execution::context))) {
        registry->add(this);
    }
    ~HeldWrite() { registry->remove(this); }
    HeldWrite(const HeldWrite&) = delete;
    HeldWrite& operator=(const HeldWrite&) = delete;

    HeldWriteRegistry* registry;
    // Off during the handshake, which reads only after its write.
    bool armed = false;
    bool answering = false;
    std::optional<IoHandler> write;
    error_code error;
    std::size_t written = 0;

    void release(const executor_type& ex) {
        if (!write) return;
        // Posted: it runs once the code that released it has taken in what it read.
        asio::post(ex, [handler = std::move(*write), failure = error, n = written]() mutable { std::move(handler)(failure, n); });
        write.reset();
    }
};

void HeldWriteRegistry::shutdown() {
    std::vector<IoHandler> abandoned;
    {
        std::lock_guard lock(mutex_);
        for (ByteStream::HeldWrite* held : held_) {
            if (held->write) abandoned.push_back(std::move(*held->write));
            held->write.reset();
        }
    }
    // Destroyed outside the lock: a websocket that goes takes its stream, and its held write, along.
    abandoned.clear();
}

ByteStream::ByteStream(std::unique_ptr<Layer> layer)
    : layer_(std::move(layer)), held_(std::make_shared<HeldWrite>(layer_->executor())) {}

// The completions and the calls below run on the stream's strand (an erased handler's own executor
// cannot be required to never block, so posts go through the stream's), one at a time.
void ByteStream::release_failed_write() { held_->release(layer_->executor()); }

void ByteStream::hold_failed_writes() { held_->armed = true; }

void ByteStream::control_frame_read() {
    held_->answering = true;
    release_failed_write();
}

void ByteStream::read_some(asio::mutable_buffer into, IoHandler handler) {
    held_->answering = false;
    auto ex = layer_->executor();
    layer_->read_some(into, IoHandler(asio::bind_executor(ex, [ex, held = held_, handler = std::move(handler)](
                                                                  error_code ec, std::size_t n) mutable {
        if (ec) held->release(ex);
        std::move(handler)(ec, n);
    })));
}

void ByteStream::write_some(const WriteBuffers& from, IoHandler handler) {
    layer_->write_some(from, IoHandler(asio::bind_executor(layer_->executor(), [held = held_, handler = std::move(handler)](
                                                                                   error_code ec, std::size_t n) mutable {
        if (ec && ec != asio::error::operation_aborted && held->armed && !held->answering) {
            held->write.emplace(std::move(handler));
            held->error = ec;
            held->written = n;
            return;
        }
        std::move(handler)(ec, n);
    })));
}

ByteStream ByteStream::plain(tcp::socket socket) { return ByteStream(std::make_unique<PlainLayer>(std::move(socket))); }

ByteStream ByteStream::tls(std::unique_ptr<TlsStream> stream) {
    return ByteStream(std::make_unique<TlsLayer>(std::move(stream)));
}

ByteStream::~ByteStream() = default;

}  // namespace vokari::providers::runtime
