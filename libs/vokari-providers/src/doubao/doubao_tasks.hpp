#pragma once
// The three tasks of a running Doubao session.
#include <string>

#include <boost/asio/awaitable.hpp>

#include "vokari/providers/doubao/doubao_provider.hpp"

namespace vokari::providers::doubao {

// Cuts the engine's PCM into 80 ms frames; silence after a quiet tick; one FinishSession on close.
boost::asio::awaitable<void> write_task(PcmReceiver pcm, FrameSender frames, ClosedFlag closed);
// Writes the queued frames; in place of the first frame taken after close, a FinishSession.
boost::asio::awaitable<void> socket_write_task(FrameReceiver frames, WebSocket ws, ClosedFlag closed, EventSender events);
// Turns the service's messages into events.
boost::asio::awaitable<void> read_task(WebSocket ws, EventSender events, ClosedFlag closed, std::string secret);

// Starts the three tasks on the websocket's strand; the PCM sender goes to attach_writer.
PcmSender spawn_session(WebSocket ws, EventSender events, ClosedFlag closed, std::string secret);

}  // namespace vokari::providers::doubao
