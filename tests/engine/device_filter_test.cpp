/*
 * Checks which audio devices count as virtual, and that filtering a list drops those and leaves
 * the others in their order. Everything runs on literal descriptors, so no audio hardware is
 * needed.
 */
#include "vokari/engine/device_filter.hpp"

#include <gtest/gtest.h>

namespace vokari::engine::translate {
namespace {

TEST(DeviceFilter, RecognisesVirtualDevicesByUniqueIdAndName) {
    struct Case {
        const char* name;
        const char* unique_id;
        bool is_virtual;
    };
    // In each row at least one of the two strings is neutral, "x" as the id or a plain name, so a
    // match is owed to the other string.
    const Case cases[] = {
        {"CABLE Output (VB-Audio Virtual Cable)", "x", true},
        {"Meeting VokariMeetingBus (2ch)", "x", true},
        {"vokarimeetingbus", "x", false},  // product names keep their case
        {"Hi-Fi Cable Input", "x", true},
        {"HiFi Cable Output", "x", true},
        {"Hi Fi Cable", "x", false},
        {"Voicemeeter Input (VB-Audio Voicemeeter VAIO)", "x", true},
        {"CABLE-A Output", "x", true},
        {"USB Audio Device", "x", false},
        {"USB Audio Device", "VokariVirtualMic2ch_UID", true},
        {"USB Audio Device", "vokarivirtualmic2ch_uid", false},
        {"Studio", "QuilloVirtualAudio2ch_UID", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_virtual_audio_device({"id", c.name, c.unique_id, 0}), c.is_virtual) << c.name << " / " << c.unique_id;
    }
}

TEST(DeviceFilter, KeepsTheRealDevicesInOrder) {
    EXPECT_TRUE(collect_device_entries({}).empty());
    const std::vector<DeviceDescriptor> devices{
        {"a", "Built-in Microphone", "a", 7},
        {"b", "CABLE Output (VB-Audio Virtual Cable)", "b", 8},
        {"c", "USB Audio Device", "c", 9},
    };
    const auto kept = collect_device_entries(devices);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, "a");
    // The value has to travel with its own entry: with b dropped from the middle, a keeps 7 and c
    // moves up to index 1.
    EXPECT_EQ(kept[0].value, 7u);
    EXPECT_EQ(kept[1].id, "c");
}

}  // namespace
}  // namespace vokari::engine::translate
