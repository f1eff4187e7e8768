#pragma once
// Internal: the OpenSSL client context behind a TlsConfig.
#include <boost/asio/ssl/context.hpp>

#include "vokari/providers/websocket.hpp"

namespace vokari::providers {

struct TlsConfig::Context {
    Context() : ssl(boost::asio::ssl::context::tls_client) {}
    boost::asio::ssl::context ssl;
};

}  // namespace vokari::providers
