#include "vokari/platform/child_process.hpp"

#include <windows.h>

#include <vector>

#include "vokari/platform/os_error.hpp"
#include "wide.hpp"

namespace vokari::platform {

namespace {

Error os_error(DWORD code) { return Error(ErrorCode::PlatformChild, static_cast<std::int64_t>(code), os_error_text(static_cast<int>(code))); }
Error last_error() { return os_error(GetLastError()); }

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
std::intptr_t from_handle(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

// One argument quoted the way the C runtime splits a command line back into arguments.
void append_quoted(std::wstring& out, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        out += arg;
        return;
    }
    out += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += arg[i];
    }
    out += L'"';
}

void close_handle(HANDLE& h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
}

}  // namespace

Result<std::size_t, Error> PipeReader::read(std::span<std::uint8_t> buffer) {
    if (!handle_.is_open()) return std::size_t{0};
    DWORD got = 0;
    const DWORD want = buffer.size() > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(buffer.size());
    if (!ReadFile(as_handle(handle_.get()), buffer.data(), want, &got, nullptr)) {
        const DWORD e = GetLastError();
        if (e == ERROR_BROKEN_PIPE) return std::size_t{0};
        return Err(os_error(e));
    }
    return static_cast<std::size_t>(got);
}

Result<TempFile, Error> TempFile::create() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) return Err(last_error());
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(folder, L"vok", 0, name) == 0) return Err(last_error());
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        DeleteFileW(name);
        return Err(os_error(e));
    }
    return TempFile(from_handle(h));
}

Result<std::uint64_t, Error> TempFile::size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(as_handle(handle_.get()), &size)) return Err(last_error());
    return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::vector<std::uint8_t>, Error> TempFile::read_from_start(std::size_t limit) const {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(as_handle(handle_.get()), zero, nullptr, FILE_BEGIN)) return Err(last_error());
    std::vector<std::uint8_t> out(limit);
    std::size_t got = 0;
    while (got < limit) {
        DWORD n = 0;
        const std::size_t left = limit - got;
        const DWORD want = left > 0x100000 ? 0x100000 : static_cast<DWORD>(left);
        if (!ReadFile(as_handle(handle_.get()), out.data() + got, want, &n, nullptr)) return Err(last_error());
        if (n == 0) break;
        got += n;
    }
    out.resize(got);
    return out;
}

Result<ChildProcess, Error> ChildProcess::spawn(const ChildLaunch& launch) {
    if (launch.program.empty()) return Err(os_error(ERROR_FILE_NOT_FOUND));
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr, null_dev = nullptr,
           file_dup = nullptr;
    auto cleanup = [&] {
        close_handle(out_read);
        close_handle(out_write);
        close_handle(err_read);
        close_handle(err_write);
        close_handle(null_dev);
        close_handle(file_dup);
    };
    auto make_pipe = [&](HANDLE& r, HANDLE& w) -> bool {
        if (!CreatePipe(&r, &w, &inherit, 0)) return false;
        // Only the child's end may be inherited.
        return SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0) != 0;
    };
    if (launch.stdout_to == ChildOutput::Pipe && !make_pipe(out_read, out_write)) {
        auto e = last_error();
        cleanup();
        return Err(e);
    }
    if (launch.stderr_to == ChildOutput::Pipe && !make_pipe(err_read, err_write)) {
        auto e = last_error();
        cleanup();
        return Err(e);
    }
    if (launch.stdout_to == ChildOutput::Null || launch.stderr_to == ChildOutput::Null ||
        launch.stderr_to == ChildOutput::File) {
        null_dev = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
        if (null_dev == INVALID_HANDLE_VALUE) {
            null_dev = nullptr;
            auto e = last_error();
            cleanup();
            return Err(e);
        }
    }
    if (launch.stdout_to == ChildOutput::File) {
        if (launch.stdout_file == nullptr ||
            !DuplicateHandle(GetCurrentProcess(), as_handle(launch.stdout_file->handle()), GetCurrentProcess(), &file_dup,
                             0, TRUE, DUPLICATE_SAME_ACCESS)) {
            auto e = last_error();
            cleanup();
            return Err(e);
        }
    }
    auto pick = [&](ChildOutput how, HANDLE pipe_write, DWORD std_id) -> HANDLE {
        switch (how) {
            case ChildOutput::Pipe:
                return pipe_write;
            case ChildOutput::Null:
                return null_dev;
            case ChildOutput::File:
                return std_id == STD_OUTPUT_HANDLE ? file_dup : null_dev;
            case ChildOutput::Inherit:
                break;
        }
        return GetStdHandle(std_id);
    };

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.StartupInfo.hStdOutput = pick(launch.stdout_to, out_write, STD_OUTPUT_HANDLE);
    si.StartupInfo.hStdError = pick(launch.stderr_to, err_write, STD_ERROR_HANDLE);

    // Only the handles meant for this child are inherited, so a child started at the same
    // time on another thread never holds our pipe ends open.
    std::vector<HANDLE> inherited;
    for (HANDLE h : {si.StartupInfo.hStdOutput, si.StartupInfo.hStdError}) {
        if (h != nullptr && h != INVALID_HANDLE_VALUE &&
            (h == out_write || h == err_write || h == null_dev || h == file_dup)) {
            bool seen = false;
            for (HANDLE x : inherited) seen = seen || x == h;
            if (!seen) inherited.push_back(h);
        }
    }
    SIZE_T attr_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attr_size);
    std::vector<std::uint8_t> attr_storage(attr_size);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attr_storage.data());
    if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size)) {
        auto e = last_error();
        cleanup();
        return Err(e);
    }
    if (!inherited.empty() &&
        !UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
        auto e = last_error();
        DeleteProcThreadAttributeList(attrs);
        cleanup();
        return Err(e);
    }
    si.lpAttributeList = attrs;

    const std::wstring program = launch.program.wstring();
    std::wstring command;
    append_quoted(command, program);
    for (const auto& a : launch.args) {
        command += L' ';
        append_quoted(command, detail::to_wide(a));
    }
    PROCESS_INFORMATION pi{};
    const BOOL ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, inherited.empty() ? FALSE : TRUE,
                                   CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                                   nullptr, nullptr, &si.StartupInfo, &pi);
    const DWORD create_error = ok ? 0 : GetLastError();
    DeleteProcThreadAttributeList(attrs);
    close_handle(out_write);
    close_handle(err_write);
    close_handle(null_dev);
    close_handle(file_dup);
    if (!ok) {
        cleanup();
        return Err(os_error(create_error));
    }
    CloseHandle(pi.hThread);
    ChildProcess child;
    child.pid_ = pi.dwProcessId;
    child.process_.reset(from_handle(pi.hProcess));
    if (out_read) child.stdout_.emplace(from_handle(out_read));
    if (err_read) child.stderr_.emplace(from_handle(err_read));
    return child;
}

Result<std::optional<ExitStatus>, Error> ChildProcess::try_wait() {
    if (reaped_) return reaped_;
    const DWORD r = WaitForSingleObject(as_handle(process_.get()), 0);
    if (r == WAIT_TIMEOUT) return std::optional<ExitStatus>{};
    if (r != WAIT_OBJECT_0) return Err(last_error());
    DWORD code = 0;
    if (!GetExitCodeProcess(as_handle(process_.get()), &code)) return Err(last_error());
    reaped_ = ExitStatus{static_cast<std::int64_t>(code), std::nullopt};
    return reaped_;
}

Result<ExitStatus, Error> ChildProcess::wait() {
    if (reaped_) return *reaped_;
    if (WaitForSingleObject(as_handle(process_.get()), INFINITE) != WAIT_OBJECT_0) return Err(last_error());
    DWORD code = 0;
    if (!GetExitCodeProcess(as_handle(process_.get()), &code)) return Err(last_error());
    reaped_ = ExitStatus{static_cast<std::int64_t>(code), std::nullopt};
    return *reaped_;
}

Result<void, Error> ChildProcess::kill() {
    if (reaped_) return {};
    if (!TerminateProcess(as_handle(process_.get()), 1)) {
        const DWORD e = GetLastError();
        // Access denied is what an already ended process answers.
        if (e != ERROR_ACCESS_DENIED) return Err(os_error(e));
    }
    return {};
}

Result<std::filesystem::path, Error> current_exe_path() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return Err(last_error());
        if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::uint32_t current_pid() { return GetCurrentProcessId(); }

}  // namespace vokari::platform
