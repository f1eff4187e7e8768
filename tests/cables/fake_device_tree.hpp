/*
 * Answers device tree queries from a vector of nodes, where a DevNode handle is the node's index
 * and a parent link is another such index. Tests fill it through the add functions or edit the
 * public containers directly, and the overrides read the current contents on every call. Removing
 * or reordering nodes invalidates handles and parent links already given out.
 */
#pragma once
// An in-memory device tree for the trees the sound server cannot build: duplicate drivers,
// problem codes, deep chains, lists that change while being read.
#include <deque>
#include <map>

#include "vokari/platform/device_tree.hpp"

namespace vokari::cables::test {

class FakeDeviceTree final : public platform::DeviceTree {
public:
    struct Node {
        std::string instance_id;
        std::vector<std::string> hardware_ids;
        std::optional<platform::DevNodeStatus> status = platform::DevNodeStatus{platform::kDnStarted, 0};
        std::optional<platform::DevNode> parent;
    };

    platform::DevNode add(Node n) {
        nodes.push_back(std::move(n));
        return nodes.size() - 1;
    }
    // A driver node with the hardware id, and its render and capture endpoints right below it.
    platform::DevNode add_driver(const std::string& name, const std::string& hardware_id) {
        return add({"ROOT\\MEDIA\\" + name, {hardware_id}, platform::DevNodeStatus{platform::kDnStarted, 0}, std::nullopt});
    }
    platform::DevNode add_endpoint(const std::string& endpoint_id, std::optional<platform::DevNode> parent,
                                   std::optional<std::uint32_t> form_factor = platform::kFormFactorSpeakers) {
        // Passing nullopt records nothing, so a new endpoint's form factor then reads as
        // unreadable.
        if (form_factor) form_factors[endpoint_id] = *form_factor;
        return add({platform::endpoint_instance_id(endpoint_id), {}, platform::DevNodeStatus{platform::kDnStarted, 0},
                    parent});
    }

    platform::DeviceIdList present_device_ids() override {
        ++list_calls;
        // One scripted outcome is consumed per call: {Changed, Changed} makes two calls fail and
        // the third return the ids. A queued Ok falls through to the real list.
        if (!list_outcomes.empty()) {
            auto o = list_outcomes.front();
            list_outcomes.pop_front();
            if (o != platform::DeviceIdList::Outcome::Ok) return {o, {}};
        }
        platform::DeviceIdList out;
        for (const auto& n : nodes) out.ids.push_back(n.instance_id);
        return out;
    }
    std::optional<platform::DevNode> locate(std::string_view id) override {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // The match is exact, including case, and the first node wins if two share an id.
            if (nodes[i].instance_id == id) return i;
        }
        return std::nullopt;
    }
    // at() throws std::out_of_range for a handle past the end instead of reading beyond the
    // vector.
    std::vector<std::string> hardware_ids(platform::DevNode n) override { return nodes.at(n).hardware_ids; }
    std::optional<platform::DevNodeStatus> status(platform::DevNode n) override { return nodes.at(n).status; }
    std::optional<platform::DevNode> parent(platform::DevNode n) override { return nodes.at(n).parent; }
    std::optional<std::uint32_t> endpoint_form_factor(std::string_view id) override {
        auto it = form_factors.find(std::string(id));
        // The explicit optional gives both branches a common type, since nullopt and an integer
        // have none.
        return it == form_factors.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
    }

    std::vector<Node> nodes;
    std::map<std::string, std::uint32_t> form_factors;
    std::deque<platform::DeviceIdList::Outcome> list_outcomes;
    int list_calls = 0;
};

}  // namespace vokari::cables::test
