// The product's account service and the four translation services, faked on this machine for
// scripts/run-local.sh: the account service on a free port, each translation service on the port
// the journey build's program names, Qwen behind a CONNECT proxy (its host is a name only the
// proxy knows), and a translation node that relays a signed-in user's sessions to them.
// Writes the test CA where that build looks for it, prints where everything is and
// runs until SIGINT or SIGTERM.
//   vokari-local-services TRUST_PEM_FILE
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

#include "vokari/peers/account_peer.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/gemini_peer.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"

namespace {

volatile std::sig_atomic_t g_stop = 0;
extern "C" void stop(int) { g_stop = 1; }

// Every session gets these captions, one after the other, once its audio has begun.
template <class Peer>
typename Peer::Script script(std::uint16_t port) {
    typename Peer::Script s;
    s.port = port;
    s.captions = {{"你好，欢迎参加今天的会议", "Hello, welcome to today's meeting"},
                  {"我们先看一下上周的进展", "Let's first look at last week's progress"}};
    s.tone_ms = 800;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vokari-local-services TRUST_PEM_FILE" << std::endl;
        return 2;
    }
    namespace peers = vokari::peers;
    std::ofstream(argv[1]) << peers::TestCa::shared().cert_pem();
    peers::AccountPeer account;
    account.set_user("local-user", {"sms"});
    peers::DoubaoPeer doubao(script<peers::DoubaoPeer>(VOKARI_JOURNEY_DOUBAO_PORT));
    peers::OpenAiPeer openai(script<peers::OpenAiPeer>(VOKARI_JOURNEY_OPENAI_PORT));
    peers::QwenPeer qwen(script<peers::QwenPeer>(VOKARI_JOURNEY_QWEN_PORT));
    peers::GeminiPeer gemini(script<peers::GeminiPeer>(VOKARI_JOURNEY_GEMINI_PORT));
    peers::ConnectProxy proxy;
    proxy.map_host(VOKARI_JOURNEY_PROXIED_HOST);
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    node.route("openai", openai.url());
    node.route("qwen", qwen.url());
    node.route("gemini", gemini.url());
    account.set_service_nodes(node.service_nodes_body());
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::cout << "VOKARI_LOCAL_SERVICES account=" << account.base_url() << " proxy=" << proxy.address() << " node=" << node.origin()
              << " sms_code=123456" << std::endl;
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
