#pragma once
// The fixture of the session tests: the test CA trusted, a runtime thread, an event log.
#include <gtest/gtest.h>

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

class SessionFixture : public ::testing::Test {
protected:

    Runtime rt;
    EventLog log{rt};
};

}  // namespace vokari::providers::test
