#pragma once
// Internal: the websocket's lower layer, plain TCP or TLS behind one type, so that the websocket
// operations (the heaviest code of the runtime to compile) are instantiated once, not per layer.
#include <cstddef>
#include <memory>
#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/container/static_vector.hpp>
#include <boost/system/error_code.hpp>

namespace vokari::providers::runtime {

// A frame goes out as header and payload: a few buffers a write at most.
using WriteBuffers = boost::container::static_vector<boost::asio::const_buffer, 8>;
using IoHandler = boost::asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;
using DoneHandler = boost::asio::any_completion_handler<void(boost::system::error_code)>;

class ByteStream {
public:
    using executor_type = boost::asio::any_io_executor;
    using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

    static ByteStream plain(boost::asio::ip::tcp::socket socket);
    static ByteStream tls(std::unique_ptr<TlsStream> stream);

    ByteStream(ByteStream&&) noexcept = default;
    ByteStream& operator=(ByteStream&&) noexcept = default;
    ~ByteStream();

    executor_type get_executor() noexcept { return layer_->executor(); }

    // The TLS stream, for its handshake and its peer's certificate; null on plain TCP.
    TlsStream* tls_stream() noexcept { return layer_->tls_stream(); }
    boost::asio::ip::tcp::socket& socket() noexcept { return layer_->socket(); }
    bool is_open() noexcept { return socket().is_open(); }
    void close(boost::system::error_code& ec) {
        release_failed_write();
        socket().close(ec);
    }
    // From the websocket's open on, a write that fails is held back as below.
    void hold_failed_writes();
    // A control frame has been read: until the websocket reads again it may be waiting for the
    // write in flight, to answer the frame, so a failed write is not held meanwhile.
    void control_frame_read();

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        // Reading into the first buffer alone is a valid partial read; the TLS layer does no more.
        auto first = *boost::asio::buffer_sequence_begin(buffers);
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, boost::asio::mutable_buffer into) { read_some(into, IoHandler(std::move(handler))); },
            token, boost::asio::mutable_buffer(first));
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        WriteBuffers out;
        for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
            if (out.size() == out.capacity()) break;  // a partial write: the caller writes the rest
            out.push_back(boost::asio::const_buffer(*it));
        }
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](auto handler, WriteBuffers from) { write_some(from, IoHandler(std::move(handler))); }, token,
            std::move(out));
    }

    // The websocket's end of the connection: the TLS close alert, then the socket's shutdown.
    friend void teardown(boost::beast::role_type role, ByteStream& stream, boost::system::error_code& ec) {
        stream.layer_->teardown(role, ec);
    }
    template <class Handler>
    friend void async_teardown(boost::beast::role_type role, ByteStream& stream, Handler&& handler) {
        stream.layer_->async_teardown(role, DoneHandler(std::forward<Handler>(handler)));
    }
    friend void beast_close_socket(ByteStream& stream) {
        boost::system::error_code ec;
        stream.close(ec);
    }

    struct Layer {
        virtual ~Layer() = default;
        virtual executor_type executor() = 0;
        virtual TlsStream* tls_stream() = 0;
        virtual boost::asio::ip::tcp::socket& socket() = 0;
        virtual void read_some(boost::asio::mutable_buffer into, IoHandler handler) = 0;
        virtual void write_some(const WriteBuffers& from, IoHandler handler) = 0;
        virtual void teardown(boost::beast::role_type role, boost::system::error_code& ec) = 0;
        virtual void async_teardown(boost::beast::role_type role, DoneHandler handler) = 0;
    };

    struct HeldWrite;

private:
    explicit ByteStream(std::unique_ptr<Layer> layer);
    // A peer that sends its close and drops the connection at once fails the next write; the
    // websocket takes the first error for good and would discard the close that had already
    // arrived. So a failed write completes only once reading has come to the end of what arrived
    // (a read fails), when a control frame is read (its answer waits for the write), or when the
    // connection is closed.
    void read_some(boost::asio::mutable_buffer into, IoHandler handler);
    void write_some(const WriteBuffers& from, IoHandler handler);
    void release_failed_write();

    std::unique_ptr<Layer> layer_;
    std::shared_ptr<HeldWrite> held_;
};

}  // namespace vokari::providers::runtime
