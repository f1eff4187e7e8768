#pragma once
// A runtime whose io_context only ever runs on one thread needs no strands: its handlers never
// run side by side. Without them a completion runs where it lands instead of being handed to
// the strand's queue first (one more turn of the runtime, and a lock, per hand-over).
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/strand.hpp>

namespace vokari::async {

namespace detail {

// Present in an io_context that its owner runs on one thread only.
class SerialMark : public boost::asio::execution_context::service {
public:
    static inline boost::asio::execution_context::id id;
    explicit SerialMark(boost::asio::execution_context& context) : service(context) {}

private:
    void shutdown() override {}
};

}  // namespace detail

// Called by the owner before any task starts, and only when no second thread will run `io`.
inline void mark_serial(boost::asio::io_context& io) { (void)boost::asio::use_service<detail::SerialMark>(io); }

// The io_context's own executor when `executor` is one of a serial context's, else nothing.
inline const boost::asio::io_context::executor_type* serial_executor(const boost::asio::any_io_executor& executor) {
    const auto* plain = executor.target<boost::asio::io_context::executor_type>();
    if (plain == nullptr) return nullptr;
    return boost::asio::has_service<detail::SerialMark>(plain->context()) ? plain : nullptr;
}

// The executor that a set of tasks shares state on: the context itself when it is serial, else a
// strand of it.
inline boost::asio::any_io_executor serial_or_strand(boost::asio::io_context& io) {
    if (boost::asio::has_service<detail::SerialMark>(io)) return io.get_executor();
    return boost::asio::make_strand(io);
}

}  // namespace vokari::async
