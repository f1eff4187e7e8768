#pragma once
// The fixture of the session tests: the test CA trusted, a runtime thread, an event log.
#include <gtest/gtest.h>

#include <chrono>

#include "test_support.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers::test {

// Connections that trust the test CA.
inline ConnectSeams trusting_test_ca() {
    ConnectSeams seams;
    seams.extra_roots_pem.push_back(vokari::peers::TestCa::shared().cert_pem());
    return seams;
}

// Set-up deadlines: a patient one wherever the deadline is not what a test checks (the TLS
// handshake alone takes seconds under the sanitizers on a loaded machine), a short one where a
// test waits the deadline out.
inline constexpr std::chrono::milliseconds kPatientSetup{60'000};
inline constexpr std::chrono::milliseconds kShortSetup{1'500};

class SessionFixture : public ::testing::Test {
protected:
    Runtime rt;
    EventLog log{rt};
};

}  // namespace vokari::providers::test
