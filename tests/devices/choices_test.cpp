/*
 * Checks how a saved key is matched against the microphones, outputs and listen sources present
 * now. The find_or_add functions return an index into the list they are given. A key that names
 * something absent makes them append an entry for it, so the saved choice is still shown, while a
 * key they cannot use falls back to an entry already there. Since a call may grow its list, the
 * tests either start from a fresh list or depend on the order of calls.
 */
#include <gtest/gtest.h>

#include "devices/choices.hpp"

namespace vokari::devices {
namespace {

// Keeps the given order, which the expected indexes below rely on. Entries differ only in id and
// name: the id is used again for the third field, and 48000 is the same for all.
std::vector<DeviceEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<DeviceEntry> out;
    for (const auto& [id, name] : list) out.push_back(DeviceEntry{id, name, id, 48000});
    return out;
}

TEST(DeviceChoices, SavedMicrophoneKeys) {
    // Two devices share a name on purpose, so that a lookup by label can be ambiguous.
    const auto devices = entries({{"mic-1", "USB Mic"}, {"mic-2", "USB Mic"}, {"mic-3", "Headset"}});
    struct Case {
        std::string key;
        // Matters for the key "default" alone: "mic-3" leads to its entry, while no default or an
        // unknown one leads to off at index 0.
        std::optional<std::string> default_id;
        std::size_t index;
        std::optional<DeviceChoice> added;
    };
    // Off is at 0 and the devices at 1 to 3, so an appended entry lands at 4. "device:Headset"
    // matches one name and gives 3; "device:USB Mic" matches two, so neither is picked and a
    // missing entry is added. Keys of no known form select off.
    const std::vector<Case> cases = {
        {"default", "mic-3", 3, {}},
        {"default", std::nullopt, 0, {}},
        {"default", "gone", 0, {}},
        {"off", std::nullopt, 0, {}},
        {"uid:mic-2", std::nullopt, 2, {}},
        {"uid:abc", std::nullopt, 4, DeviceChoice::missing_by_id("abc")},
        {"uid:", std::nullopt, 4, DeviceChoice::missing_by_id("")},
        {"device:Headset", std::nullopt, 3, {}},
        {"device:USB Mic", std::nullopt, 4, DeviceChoice::missing_by_label("USB Mic")},
        {"device:Gone", std::nullopt, 4, DeviceChoice::missing_by_label("Gone")},
        {"abc", std::nullopt, 0, {}},
        {"other:x", std::nullopt, 0, {}},
    };
    for (const auto& c : cases) {
        // Built anew for each row, because an entry appended by one row would shift what the next
        // expects.
        auto choices = device_choices_from(devices);
        EXPECT_EQ(find_or_add_device_choice(choices, MicChoice::from_key(c.key), c.default_id), c.index) << c.key;
        if (c.added) {
            ASSERT_EQ(choices.size(), 5u) << c.key;
            EXPECT_EQ(choices.back(), *c.added) << c.key;
        } else {
            EXPECT_EQ(choices.size(), 4u) << c.key;
        }
    }
    auto choices = device_choices_from(devices);
    const auto i = find_or_add_device_choice(choices, MicChoice::id("abc"), std::nullopt);
    EXPECT_EQ(device_choice_label(choices[i]), "设备未连接 · abc");
    EXPECT_EQ(mic_choice(choices[i]).key(), "uid:abc");
    // Saving it again keeps the same key and entry.
    EXPECT_EQ(find_or_add_device_choice(choices, mic_choice(choices[i]), std::nullopt), i);
    EXPECT_EQ(device_choice_label(choices[0]), "关闭");
    // A device that is present is saved by id, even if it was found by name: "device:Headset"
    // leads to this same index 3.
    EXPECT_EQ(mic_choice(choices[3]).key(), "uid:mic-3");
    EXPECT_EQ(device_choice_label(DeviceChoice::missing_by_label("USB Mic")), "设备未连接 · USB Mic");
    // A missing entry keeps the form of key it came from, by label or by id.
    EXPECT_EQ(mic_choice(DeviceChoice::missing_by_label("USB Mic")).key(), "device:USB Mic");
    EXPECT_EQ(mic_choice(DeviceChoice::off()).key(), "off");
}

TEST(DeviceChoices, OutputOptions) {
    const auto devices = entries({{"spk-1", "Speakers"}, {"hp", "Headphones"}});
    const auto labels = [](const std::vector<OutputOption>& options, bool english) {
        std::vector<std::string> out;
        for (const auto& o : options) out.push_back(output_option_label(o, english));
        return out;
    };
    auto options = output_device_options(devices, "hp");
    EXPECT_EQ(options, (std::vector<OutputOption>{OutputOption::system_default("Headphones"),
                                                  OutputOption::device("uid:spk-1", "Speakers"),
                                                  OutputOption::device("uid:hp", "Headphones")}));
    EXPECT_EQ(labels(options, false), (std::vector<std::string>{"系统默认 · Headphones", "Speakers", "Headphones"}));
    EXPECT_EQ(labels(options, true), (std::vector<std::string>{"System default · Headphones", "Speakers", "Headphones"}));
    // The system default entry exists even without devices; its empty name selects the "not found"
    // label. A default id that matches no device, as "gone" below, reads the same.
    EXPECT_EQ(output_device_options({}, std::nullopt), (std::vector<OutputOption>{OutputOption::system_default("")}));
    EXPECT_EQ(labels(output_device_options({}, std::nullopt), false), (std::vector<std::string>{"系统默认（未找到扬声器）"}));
    EXPECT_EQ(output_option_label(output_device_options(devices, "gone")[0]), "系统默认（未找到扬声器）");

    // These calls share one list, so their order counts. "uid:" without an id and "hp" without a
    // prefix fall back to the system default and add nothing, hence still 3 entries; only then
    // does "uid:xyz" append at index 3. For microphones, by contrast, "uid:" adds a missing entry.
    EXPECT_EQ(find_or_add_output_option(options, "default"), 0u);
    EXPECT_EQ(find_or_add_output_option(options, "uid:hp"), 2u);
    EXPECT_EQ(find_or_add_output_option(options, "uid:"), 0u);
    EXPECT_EQ(find_or_add_output_option(options, "hp"), 0u);
    EXPECT_EQ(options.size(), 3u);
    EXPECT_EQ(find_or_add_output_option(options, "uid:xyz"), 3u);
    EXPECT_EQ(options.back(), OutputOption::missing("uid:xyz", "xyz"));
    EXPECT_EQ(output_option_label(options.back()), "设备未连接 · xyz");
    EXPECT_EQ(output_option_label(options.back(), true), "Device disconnected · xyz");
}

TEST(DeviceChoices, ListenSources) {
    const auto player = ListenSource::process(1, "C:\\Apps\\Player.exe", "Player", 1234);
    struct Case {
        std::vector<ListenSource> list;
        std::string key;
        std::size_t index;
        std::optional<ListenSource> added;
    };
    const std::vector<ListenSource> ready = {ListenSource::off(), ListenSource::meeting_bus(), ListenSource::system(), player};
    const std::vector<ListenSource> not_ready = {ListenSource::off(), ListenSource::system()};
    // "bus" never adds an entry: it takes the meeting bus if listed, else system, else off. In
    // not_ready, index 1 is therefore system. "meeting-bus" insists on the bus and appends it when
    // absent.
    const std::vector<Case> cases = {
        {ready, "app:C:\\Apps\\Player.exe", 3, {}},
        {ready, "system", 2, {}},
        {ready, "bus", 1, {}},
        {not_ready, "bus", 1, {}},
        {{ListenSource::off()}, "bus", 0, {}},
        {not_ready, "meeting-bus", 2, ListenSource::meeting_bus()},
        {{ListenSource::off()}, "system", 1, ListenSource::system()},
        {not_ready, "app:C:\\Apps\\Gone.exe", 2, ListenSource::app("C:\\Apps\\Gone.exe")},
        {not_ready, "app:", 2, ListenSource::app("")},
    };
    // A copy of the row, since the call may append to its list and the table is const.
    for (auto c : cases) {
        const auto before = c.list.size();
        EXPECT_EQ(find_or_add_listen_source(c.list, ListenChoice::from_key(c.key)), c.index) << c.key;
        if (c.added) {
            ASSERT_EQ(c.list.size(), before + 1) << c.key;
            EXPECT_EQ(c.list.back(), *c.added);
        } else {
            EXPECT_EQ(c.list.size(), before) << c.key;
        }
    }
    EXPECT_EQ(listen_source_label(ListenSource::app("C:\\Apps\\Player.exe")), "应用未运行 · C:\\Apps\\Player.exe");
    EXPECT_EQ(listen_source_label(ListenSource::meeting_bus()), "会议扬声器 · Hi-Fi Cable（推荐）");
    // The key depends on the path and not on the label or the numbers, so a saved application
    // matches again when it runs as another process.
    EXPECT_EQ(listen_source_key(ListenSource::app("x")), listen_source_key(ListenSource::process(1, "x", "l", 2)));
}

}  // namespace
}  // namespace vokari::devices
