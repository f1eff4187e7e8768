// The two lower layers of the websocket; each instantiates only its own stream's operations.
#include "byte_stream.hpp"

#include <boost/asio/bind_executor.hpp>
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
        stream_->async_write_some(from, std::move(handler));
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
    std::unique_ptr<ByteStream::TlsStream> stream_;
};

}  // namespace

ByteStream ByteStream::plain(tcp::socket socket) { return ByteStream(std::make_unique<PlainLayer>(std::move(socket))); }

ByteStream ByteStream::tls(std::unique_ptr<TlsStream> stream) {
    return ByteStream(std::make_unique<TlsLayer>(std::move(stream)));
}

ByteStream::~ByteStream() = default;

}  // namespace vokari::providers::runtime
