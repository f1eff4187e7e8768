#pragma once
// A certificate authority made at test time, and server certificates it issues.
#include <string>
#include <string_view>
#include <vector>

namespace vokari::peers {

// A name that the fake proxy maps to 127.0.0.1; no resolver knows it, so only a tunnel reaches it.
inline constexpr std::string_view kTestHost = "relay.vokari.test";

struct CertifiedKey {
    std::string cert_pem;
    std::string key_pem;
};

class TestCa {
public:
    TestCa();
    // The one CA of this test process (made on first use).
    static const TestCa& shared();

    const std::string& cert_pem() const { return ca_.cert_pem; }
    // Validity in seconds from now.
    struct Validity {
        long not_before = -3600;
        long not_after = 7 * 24 * 3600;
    };
    // A server certificate for these names (IP literals become IP addresses), valid now unless
    // `validity` says otherwise.
    CertifiedKey issue(const std::vector<std::string>& hosts) const { return issue(hosts, Validity{}); }
    CertifiedKey issue(const std::vector<std::string>& hosts, Validity validity) const;

private:
    CertifiedKey ca_;
};

}  // namespace vokari::peers
