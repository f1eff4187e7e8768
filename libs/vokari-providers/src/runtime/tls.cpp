/*
 * Builds the client TLS contexts that a TlsConfig carries: new_context sets the protocol range and
 * peer verification, then add_pem_roots fills the trust store from PEM text. system_roots adds to
 * the platform's default store, while from_pem_roots trusts the given bundle alone. One
 * process-wide configuration is kept behind g_tls_lock for builtin_roots to hand out.
 */
#include <mutex>
#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "tls_context.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::providers {

namespace {

std::mutex g_tls_lock;
std::optional<TlsConfig> g_builtin_roots;

// Adds every certificate of a PEM bundle to the context's store; answers how many.
int add_pem_roots(SSL_CTX* ctx, std::string_view pem) {
    // The BIO reads the caller's bytes in place, without a copy.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return 0;
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        // The store holds its own reference, so ours is released whether or not the add succeeded.
        X509_free(cert);
    }
    // OpenSSL's error queue belongs to the thread; an entry left here could be taken for the
    // failure of a later TLS call.
    ERR_clear_error();  // the end of the bundle reads as an error
    BIO_free(bio);
    return added;
}

std::shared_ptr<TlsConfig::Context> new_context() {
    runtime::ensure_tls_provider();
    auto ctx = std::make_shared<TlsConfig::Context>();
    SSL_CTX* native = ctx->ssl.native_handle();
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(native, TLS1_3_VERSION);
    // Checks the chain only; the host name is set per connection, by set_server_name in
    // websocket.cpp.
    ctx->ssl.set_verify_mode(boost::asio::ssl::verify_peer);
    return ctx;
}

}  // namespace

TlsConfig TlsConfig::system_roots() {
    auto ctx = new_context();
    boost::system::error_code ec;
    ctx->ssl.set_default_verify_paths(ec);  // an unreadable store leaves no roots, so every peer fails
    add_pem_roots(ctx->ssl.native_handle(), runtime::development_roots_pem());
    return TlsConfig(std::move(ctx));
}

#ifdef VOKARI_TEST_SEAMS
TlsConfig TlsConfig::system_roots(const std::vector<std::string>& extra_roots_pem) {
    TlsConfig config = system_roots();
    // The context was made just now for this call, so the extra roots reach no other
    // configuration.
    for (const auto& pem : extra_roots_pem) add_pem_roots(config.ctx_->ssl.native_handle(), pem);
    return config;
}
#endif

std::optional<TlsConfig> TlsConfig::from_pem_roots(std::string_view pem_bundle) {
    auto ctx = new_context();
    // A bundle that adds no certificate gives nullopt instead of a configuration that would refuse
    // every peer.
    if (add_pem_roots(ctx->ssl.native_handle(), pem_bundle) == 0) return std::nullopt;
    return TlsConfig(std::move(ctx));
}

namespace runtime {

void ensure_tls_provider() {
    static std::once_flag once;
    // Concurrent first callers block here until the one initialization has finished.
    std::call_once(once, [] { OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr); });
}

void set_builtin_roots(TlsConfig roots) {
    std::lock_guard lock(g_tls_lock);
    g_builtin_roots = std::move(roots);
}

std::optional<TlsConfig> builtin_roots() {
    std::lock_guard lock(g_tls_lock);
    // The copy is made before the lock is released, so a concurrent set_builtin_roots cannot
    // change it midway.
    return g_builtin_roots;
}

}  // namespace runtime
}  // namespace vokari::providers
