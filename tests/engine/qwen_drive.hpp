#pragma once
// A direction's session on a real Qwen session over TLS to a fake Qwen service, with its
// channels, for the engine tests that need the service's own protocol.
#include <memory>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vokari/engine/drive.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::engine::drive::test_qwen {

struct QwenDrive {
    StopSender stop{false};
    std::pair<Sender<CaptureInput>, Receiver<CaptureInput>> capture = make_channel<CaptureInput>(8);
    std::pair<UsageSink, Receiver<UsageRecord>> usage = make_channel<UsageRecord>(0);
    std::pair<providers::EventSender, providers::EventReceiver> placeholder = providers::make_event_channel(1);

    // Inputs speaking Chinese into English on one's own key; no provider when it cannot be built.
    DriveInputs inputs(const peers::QwenPeer& peer) { return inputs(peer.url(), {}); }
    // The same against the service at `url`, with the settings `config` holds (its voice).
    DriveInputs inputs(const std::string& url, providers::ProviderSessionConfig config) {
        providers::runtime::ensure_tls_provider();
        providers::ProviderKeys keys;
        keys.dashscope_api_key = "test-key";
        config.endpoint_override = url;
        config.connect.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
        auto provider = providers::runtime::build_provider(ProviderKind::Qwen, keys, config);
        EXPECT_TRUE(provider);
        DriveInputs in;
        in.converter = InputConverter::for_provider(ProviderKind::Qwen, kSpeak);
        in.capture = std::move(capture.second);
        in.placeholder_events = std::move(placeholder.second);
        in.stop = stop.subscribe();
        in.request.target_language = "en";
        in.request.source_language = "zh";
        if (provider) in.provider = std::move(provider).value();
        return in;
    }
};

}  // namespace vokari::engine::drive::test_qwen
