/*
 * Creates a self-signed P-256 certificate authority in memory and issues server certificates
 * signed by it, handing both out as PEM text. The authority itself is kept as PEM and parsed again
 * for each issue, so no OpenSSL object is shared between calls. Code that takes the process-wide
 * instance from shared() gets servers and clients with the same root. Failed steps that are
 * checked surface as exceptions.
 */
#include "vokari/peers/test_ca.hpp"

#include <atomic>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace vokari::peers {

namespace {

// One deleter with an overload for each OpenSSL type, so that an early throw from check() still
// frees what was made.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

std::string bio_text(BIO* bio) {
    char* data = nullptr;
    // The pointer leads into the BIO's own memory and is not zero-terminated, hence the copy by
    // length before the caller frees the BIO.
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string key_pem(EVP_PKEY* key) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase: the key is written unencrypted, so that a TLS context can load
    // it without a password callback.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "write key");
    return bio_text(bio.get());
}

std::string pem_of(X509* cert) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "write certificate");
    return bio_text(bio.get());
}

// The context carries both certificates because some values are computed from them: "hash" is
// taken from the subject's public key, which must be set by then. X509_add_ext stores a copy, so
// the extension is freed here.
void add_ext(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Leaves the issuer name, the extensions and the signature to the caller. Serial numbers start at
// 1 in each process and are atomic, so parallel calls get different ones.
Owned<X509> new_cert(EVP_PKEY* key, const char* cn, TestCa::Validity validity = {}) {
    static std::atomic<long> serial{1};
    Owned<X509> cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Both limits are offsets in seconds from now; a negative one lies in the past.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.not_before);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.not_after);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    return cert;
}

// Gives null when the text cannot be parsed; issue() checks for that.
Owned<EVP_PKEY> read_key(const std::string& pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Owned<EVP_PKEY>(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Owned<X509> read_cert(const std::string& pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Owned<X509>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

bool is_ip(const std::string& host) {
    return host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos;
}

}  // namespace

TestCa::TestCa() {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    auto cert = new_cert(key.get(), "Vokari Test CA");
    // Issuer and subject are the same name, which makes this a root.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    add_ext(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_ext(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_ext(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    // Signing comes last, since the signature covers the names and extensions set above.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign CA");
    ca_ = CertifiedKey{pem_of(cert.get()), key_pem(key.get())};
}

const TestCa& TestCa::shared() {
    // Built on first use, once even if several threads arrive together.
    static const TestCa ca;
    return ca;
}

CertifiedKey TestCa::issue(const std::vector<std::string>& hosts, Validity validity) const {
    auto ca_key = read_key(ca_.key_pem);
    auto ca_cert = read_cert(ca_.cert_pem);
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    check(ca_key && ca_cert && key, "issue");
    auto cert = new_cert(key.get(), hosts.empty() ? "server" : hosts.front().c_str(), validity);
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca_cert.get()));
    std::string san;
    for (const auto& h : hosts) {
        if (!san.empty()) san += ",";
        // The kind matters, as a client that connects to an address compares it with IP entries
        // and not with DNS ones.
        san += (is_ip(h) ? "IP:" : "DNS:") + h;
    }
    if (!san.empty()) add_ext(cert.get(), ca_cert.get(), NID_subject_alt_name, san);
    add_ext(cert.get(), ca_cert.get(), NID_basic_constraints, "CA:FALSE");
    add_ext(cert.get(), ca_cert.get(), NID_ext_key_usage, "serverAuth");
    // Signed with the authority's key, not the new one. X509_sign returns the signature's size, or
    // 0 on failure.
    check(X509_sign(cert.get(), ca_key.get(), EVP_sha256()) > 0, "sign server");
    return CertifiedKey{pem_of(cert.get()), key_pem(key.get())};
}

}  // namespace vokari::peers
