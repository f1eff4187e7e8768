#include "vokari/platform/device_tree.hpp"

#include <charconv>
#include <map>
#include <optional>
#include <utility>

#include "pulse_session.hpp"

namespace vokari::platform {
namespace {

// Endpoint form factors as the endpoint property store numbers them.
std::optional<std::uint32_t> form_factor_number(const std::string& text) {
    static const std::map<std::string, std::uint32_t> kForms{
        {"speaker", 1}, {"headphone", 3}, {"microphone", 4}, {"headset", 5}, {"handset", 6}};
    auto it = kForms.find(text);
    return it == kForms.end() ? std::optional<std::uint32_t>(10) : it->second;
}

// "vokari.devnode_status": absent means started; "restart" waits for a restart; "stopped" is
// present but not started; "problem" or "problem=N" carries a problem number.
DevNodeStatus parse_status(const std::map<std::string, std::string>& props) {
    auto it = props.find("vokari.devnode_status");
    if (it == props.end()) return {kDnStarted, 0};
    const std::string& v = it->second;
    if (v == "restart") return {kDnNeedRestart, 0};
    if (v == "stopped") return {0, 0};
    if (v.rfind("problem", 0) == 0) {
        std::uint32_t n = 10;
        if (v.size() > 8 && v[7] == '=') std::from_chars(v.data() + 8, v.data() + v.size(), n);
        return {0, n};
    }
    return {kDnStarted, 0};
}

struct Node {
    std::string instance_id;
    std::vector<std::string> hardware_ids;
    DevNodeStatus status{kDnStarted, 0};
    std::optional<DevNode> parent;
    std::optional<std::uint32_t> form_factor;
};

class PulseDeviceTree final : public DeviceTree {
public:
    explicit PulseDeviceTree(std::vector<Node> nodes) : nodes_(std::move(nodes)) {}

    DeviceIdList present_device_ids() override {
        DeviceIdList out;
        for (const auto& n : nodes_) out.ids.push_back(n.instance_id);
        return out;
    }
    std::optional<DevNode> locate(std::string_view id) override {
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].instance_id == id) return i;
        }
        return std::nullopt;
    }
    std::vector<std::string> hardware_ids(DevNode node) override {
        return node < nodes_.size() ? nodes_[node].hardware_ids : std::vector<std::string>{};
    }
    std::optional<DevNodeStatus> status(DevNode node) override {
        if (node >= nodes_.size()) return std::nullopt;
        return nodes_[node].status;
    }
    std::optional<DevNode> parent(DevNode node) override {
        return node < nodes_.size() ? nodes_[node].parent : std::nullopt;
    }
    std::optional<std::uint32_t> endpoint_form_factor(std::string_view endpoint_id) override {
        auto node = locate(endpoint_instance_id(endpoint_id));
        return node ? nodes_[*node].form_factor : std::nullopt;
    }

private:
    std::vector<Node> nodes_;
};

// The followers look at the tree every pass: a connection made each time (its handshake, its
// shared memory pool) costs more than the two lists, so each thread keeps its own, idle between
// looks. A kept one that fails (the server went) is made again once.
template <class Ask>
auto ask_sound_server(Ask ask) -> decltype(ask(std::declval<pulse::Session&>())) {
    thread_local std::unique_ptr<pulse::Session> kept;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool reused = kept != nullptr;
        if (!kept) kept = pulse::Session::connect("vokari-device-tree");
        if (!kept) return std::nullopt;
        if (auto answer = ask(*kept)) return answer;
        kept.reset();
        if (!reused) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::pair<std::vector<pulse::SinkInfo>, std::vector<pulse::SourceInfo>>> list_devices() {
    return ask_sound_server(
        [](pulse::Session& session) -> std::optional<std::pair<std::vector<pulse::SinkInfo>, std::vector<pulse::SourceInfo>>> {
            auto sinks = session.sinks();
            auto sources = sinks ? session.sources() : std::nullopt;
            if (sinks && sources) return std::pair{std::move(*sinks), std::move(*sources)};
            return std::nullopt;
        });
}

}  // namespace

std::unique_ptr<DeviceTree> open_device_tree() {
    auto listed = list_devices();
    if (!listed) return nullptr;
    const std::vector<pulse::SinkInfo>* sinks = &listed->first;
    const std::vector<pulse::SourceInfo>* sources = &listed->second;

    std::vector<Node> nodes;
    std::map<std::uint32_t, DevNode> sink_endpoint;   // sink index -> its endpoint node
    std::map<std::string, DevNode> by_name;           // sink and source names -> their node
    for (const auto& s : *sinks) {
        std::optional<DevNode> device;
        if (auto hw = s.props.find("vokari.hardware_id"); hw != s.props.end()) {
            device = nodes.size();
            nodes.push_back({"PULSE\\DEVICE\\" + s.name, {hw->second}, parse_status(s.props), std::nullopt, {}});
        }
        Node endpoint{endpoint_instance_id(s.name), {}, {kDnStarted, 0}, device, std::nullopt};
        if (auto ff = s.props.find("device.form_factor"); ff != s.props.end()) {
            endpoint.form_factor = form_factor_number(ff->second);
        }
        sink_endpoint[s.index] = nodes.size();
        by_name[s.name] = nodes.size();
        nodes.push_back(std::move(endpoint));
    }
    // A monitor is no endpoint of its own (the system has none); it hangs under its sink.
    for (const auto& s : *sources) {
        Node n;
        if (s.monitor_of_sink) {
            n.instance_id = "PULSE\\MONITOR\\" + s.name;
            if (auto it = sink_endpoint.find(*s.monitor_of_sink); it != sink_endpoint.end()) n.parent = it->second;
        } else {
            n.instance_id = endpoint_instance_id(s.name);
            if (auto ff = s.props.find("device.form_factor"); ff != s.props.end()) {
                n.form_factor = form_factor_number(ff->second);
            }
        }
        by_name[s.name] = nodes.size();
        nodes.push_back(std::move(n));
    }
    // Remap sources and sinks name their master; the link is made once every node exists.
    auto link_master = [&](const std::string& name, const std::map<std::string, std::string>& props) {
        auto master = props.find("device.master_device");
        if (master == props.end()) return;
        auto self = by_name.find(name);
        auto parent = by_name.find(master->second);
        if (self == by_name.end() || parent == by_name.end() || nodes[self->second].parent) return;
        nodes[self->second].parent = parent->second;
    };
    for (const auto& s : *sources) link_master(s.name, s.props);
    for (const auto& s : *sinks) link_master(s.name, s.props);
    return std::make_unique<PulseDeviceTree>(std::move(nodes));
}

std::optional<std::uint32_t> sound_server_run() {
    return ask_sound_server([](pulse::Session& session) { return session.server_cookie(); });
}

}  // namespace vokari::platform
