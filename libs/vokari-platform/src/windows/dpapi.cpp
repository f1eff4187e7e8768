#include "vokari/platform/dpapi.hpp"

#include <windows.h>
#include <wincrypt.h>

namespace vokari::platform {

namespace {


Result<std::string> run(std::string_view input, bool protect) {
    // DATA_BLOB carries a 32-bit length.
    if (input.size() > 0xFFFFFFFFull) return Err(os_failure(ERROR_ARITHMETIC_OVERFLOW));
    DATA_BLOB in{};
    in.cbData = static_cast<DWORD>(input.size());
    in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(input.data()));
    DATA_BLOB out{};
    BOOL ok = protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                      : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok) return Err(os_failure(static_cast<int>(GetLastError())));
    std::string result;
    if (out.pbData != nullptr) {
        result.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
        if (!protect) SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
    }
    return result;
}

}  // namespace

Result<std::string> dpapi_protect(std::string_view plain) { return run(plain, true); }

Result<std::string> dpapi_unprotect(std::string_view blob) { return run(blob, false); }

Result<bool> dpapi_set_aside_damaged_key() { return false; }

bool is_undecryptable(const Error& error) {
    if (error.code != ErrorCode::IoOsError || !error.number) return false;
    const auto code = static_cast<DWORD>(*error.number);
    return code == ERROR_INVALID_DATA || code == static_cast<DWORD>(NTE_BAD_DATA) || code == static_cast<DWORD>(NTE_BAD_KEY_STATE);
}

}  // namespace vokari::platform
