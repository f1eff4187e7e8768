#include "vokari/platform/fs.hpp"

#include "vokari/platform/os_error.hpp"

namespace vokari::platform {

std::string OsError::text() const { return os_error_text(code); }

WriteFile::WriteFile(WriteFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

WriteFile::~WriteFile() { close(); }

}  // namespace vokari::platform
