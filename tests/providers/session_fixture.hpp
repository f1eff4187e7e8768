#pragma once
// The fixture of the session tests: the test CA trusted, a runtime thread, an event log.
#include <gtest/gtest.h>

#include <chrono>

#include "test_support.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers::test {

// Set-up deadlines: a patient one wherever the deadline is not what a test checks (the TLS
// handshake alone takes seconds under the sanitizers on a loaded machine), a short one where a
// test waits the deadline out.
inline constexpr std::chrono::milliseconds kPatientSetup{60'000};
inline constexpr std::chrono::milliseconds kShortSetup{1'500};

class SessionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runtime::testing::add_trust_anchor_pem(vokari::peers::TestCa::shared().cert_pem()); }
    static void TearDownTestSuite() { runtime::testing::clear_trust_anchors(); }

    Runtime rt;
    EventLog log{rt};
};

}  // namespace vokari::providers::test
