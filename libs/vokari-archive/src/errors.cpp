#include "vokari/archive/errors.hpp"

#include "vokari/platform/os_error.hpp"

namespace vokari::archive {

Error session_not_found() { return Error(std::string(kNotFoundKind), std::string(kSessionNotFoundText)); }

Error io_error(const std::error_code& ec) {
    return Error(std::string(kIoKind), ec.value(), platform::os_error_text(ec.value()));
}

Error io_error(const app_paths::IoError& e) {
    if (e.os_code) return Error(std::string(kIoKind), *e.os_code, e.to_string());
    return Error(std::string(kIoKind), e.to_string());
}

}  // namespace vokari::archive
