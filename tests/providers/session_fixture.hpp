#pragma once
// The fixture of the session tests: the test CA trusted, a runtime thread, an event log.
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers::test {

class SessionFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { runtime::testing::add_trust_anchor_pem(vokari::peers::TestCa::shared().cert_pem()); }
    static void TearDownTestSuite() { runtime::testing::clear_trust_anchors(); }

    Runtime rt;
    EventLog log{rt};
};

}  // namespace vokari::providers::test
