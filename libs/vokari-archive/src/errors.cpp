/*
 * Builds the archive's errors: I/O failures become ArchiveIo, and a system error number is carried
 * over only from an error code or an IoOsError.
 */
#include "vokari/archive/errors.hpp"

#include "vokari/platform/os_error.hpp"

namespace vokari::archive {

Error session_not_found() { return Error(ErrorCode::ArchiveNotFound, std::string(kSessionNotFoundText)); }

Error io_error(const std::error_code& ec) {
    return Error(ErrorCode::ArchiveIo, ec.value(), platform::os_error_text(ec.value()));
}

Error io_error(const Error& e) {
    if (e.code == ErrorCode::IoOsError && e.number) return Error(ErrorCode::ArchiveIo, *e.number, e.message);
    return Error(ErrorCode::ArchiveIo, e.message);
}

}  // namespace vokari::archive
