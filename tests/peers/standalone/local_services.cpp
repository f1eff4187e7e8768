// The product's account service and the four translation services, faked on this machine for
// scripts/run-local.sh: every service on a free port, Qwen behind a CONNECT proxy (its host is a
// name only the proxy knows), and a translation node that relays a signed-in user's sessions to
// them. Each run has its own test CA, so several runs (and the programs pointed at them) work side
// by side. In DIR it writes the CA (trust.pem) and, once everything listens, the development
// program's environment as shell lines to source (env); then it prints where everything is and
// runs until SIGINT or SIGTERM. A failed start is one line on standard error and exit code 1.
//   vokari-local-services DIR
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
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

namespace fs = std::filesystem;
namespace peers = vokari::peers;

volatile std::sig_atomic_t g_stop = 0;
extern "C" void stop(int) { g_stop = 1; }

// Every session gets these captions, one after the other, once its audio has begun.
template <class Peer>
typename Peer::Script script() {
    typename Peer::Script s;
    s.captions = {{"你好，欢迎参加今天的会议", "Hello, welcome to today's meeting"},
                  {"我们先看一下上周的进展", "Let's first look at last week's progress"}};
    s.tone_ms = 800;
    return s;
}

// A value for a POSIX shell, in single quotes.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Written beside and renamed into place, so a reader never sees half a file.
void write_whole(const fs::path& path, const std::string& text) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, path);
}

std::string loopback(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

int serve(const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path trust = fs::absolute(dir / "trust.pem");
    write_whole(trust, peers::TestCa::shared().cert_pem());
    peers::AccountPeer account;
    account.set_user("local-user", {"sms"});
    peers::DoubaoPeer doubao(script<peers::DoubaoPeer>());
    peers::OpenAiPeer openai(script<peers::OpenAiPeer>());
    peers::QwenPeer qwen(script<peers::QwenPeer>());
    peers::GeminiPeer gemini(script<peers::GeminiPeer>());
    peers::ConnectProxy proxy;
    proxy.map_host(std::string(peers::kTestHost));
    peers::NodeRelay node;
    node.route("doubao", doubao.url());
    node.route("openai", openai.url());
    node.route("qwen", qwen.url());
    node.route("gemini", gemini.url());
    account.set_service_nodes(node.service_nodes_body());
    // Qwen's host is reached only through the proxy; the others are on loopback, which never goes
    // through a proxy.
    const std::vector<std::pair<std::string, std::string>> env{
        {"VOKARI_SERVER_URL", account.base_url()},
        {"VOKARI_DEV_TRUST_PEM", trust.string()},
        {"VOKARI_DEV_DOUBAO_HOST", loopback(doubao.server().port())},
        {"VOKARI_DEV_OPENAI_HOST", loopback(openai.server().port())},
        {"VOKARI_DEV_GEMINI_HOST", loopback(gemini.server().port())},
        {"VOKARI_DEV_QWEN_HOST", std::string(peers::kTestHost) + ":" + std::to_string(qwen.server().port())},
        {"HTTPS_PROXY", proxy.address()}};
    std::string lines;
    for (const auto& [name, value] : env) lines += "export " + name + "=" + quoted(value) + "\n";
    const fs::path env_file = fs::absolute(dir / "env");
    write_whole(env_file, lines);
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    std::cout << "VOKARI_LOCAL_SERVICES env=" << env_file.string() << " account=" << account.base_url()
              << " proxy=" << proxy.address() << " node=" << node.origin() << " doubao=" << doubao.url()
              << " openai=" << openai.url() << " qwen=" << qwen.url() << " gemini=" << gemini.url()
              << " sms_code=123456" << std::endl;
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: vokari-local-services DIR" << std::endl;
        return 1;
    }
    try {
        return serve(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "vokari-local-services: cannot start: " << e.what() << std::endl;
        return 1;
    }
}
