#pragma once
// The one reader of a run's websocket: every item goes to a channel, so no read ever races a
// timer and nothing partly received is lost when its consumer is busy.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "vokari/core/async_channel.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::account::rtc {

using ItemReceiver = async::Receiver<providers::WsItem>;

inline Task<void> read_into(providers::WebSocket reader, async::Sender<providers::WsItem> items) {
    using Kind = providers::WsItem::Kind;
    for (;;) {
        providers::WsItem item = co_await reader.read();
        const bool last = item.kind == Kind::Close || item.kind == Kind::Error || item.kind == Kind::End;
        (void)items.try_send(std::move(item));
        if (last) co_return;
    }
}

// Splits the connection: the writer goes to `writer`, the reader feeds the returned channel.
inline Task<ItemReceiver> start_reader(providers::WebSocket& connection, providers::WebSocket& writer) {
    auto [write_half, read_half] = std::move(connection).split();
    writer = std::move(write_half);
    auto [tx, rx] = async::make_unbounded<providers::WsItem>();
    boost::asio::co_spawn(co_await boost::asio::this_coro::executor, read_into(std::move(read_half), std::move(tx)),
                          boost::asio::detached);
    co_return std::move(rx);
}

}  // namespace vokari::account::rtc
