#pragma once
// A translation node of the product's service on 127.0.0.1, plain HTTP as a development build
// allows for loopback: it answers the node probes and relays "/v1/proxy/<provider>/realtime"
// websockets, checked for a bearer token and the session headers, to each provider's fake over
// TLS, frame for frame both ways, as the real relay hands the service's protocol through.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "vokari/peers/ws_server.hpp"

namespace vokari::peers {

class NodeRelay {
public:
    explicit NodeRelay(std::string node_id = "cn-shanghai-1");
    ~NodeRelay();
    NodeRelay(const NodeRelay&) = delete;
    NodeRelay& operator=(const NodeRelay&) = delete;

    // Relays the provider's route to a fake's "wss://127.0.0.1:port/path" address.
    void route(const std::string& provider, const std::string& upstream_url);
    // "http://127.0.0.1:port", the node's origin.
    std::string origin() const;
    const std::string& node_id() const { return node_id_; }
    // The "/v1/service-nodes" answer naming this node alone.
    std::string service_nodes_body() const;
    // Relayed connections so far, per provider.
    std::size_t relayed(const std::string& provider) const;

    struct Impl;

private:
    std::string node_id_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
