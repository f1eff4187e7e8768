#include "vokari/archive/errors.hpp"

#include "vokari/platform/os_error.hpp"

namespace vokari::archive {

Error session_not_found() { return Error(std::string(kNotFoundKind), std::string(kSessionNotFoundText)); }

Error io_error(const std::error_code& ec) {
    return Error(std::string(kIoKind), ec.value(), platform::os_error_text(ec.value()));
}

Error io_error(const Error& e) {
    if (e.code == ErrorCode::IoOsError && e.number) return Error(std::string(kIoKind), *e.number, e.message);
    return Error(std::string(kIoKind), e.message);
}

}  // namespace vokari::archive
