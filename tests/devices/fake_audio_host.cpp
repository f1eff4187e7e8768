// A stand-in for vokari-audio-host in the tests: it writes its arguments, one per line, to
// $FAKE_HOST_ARGV, then acts as $FAKE_HOST_MODE says:
//   list:FILE          print FILE on standard output, exit 0
//   bytes:N            print "[", N-2 spaces and "]" (N bytes in all), exit 0
//   exit:N             exit with code N at once
//   hang               sleep until killed
//   capture            stderr: every line of $FAKE_HOST_STDERR ("|" separates lines); stdout: the
//                      bytes of $FAKE_HOST_PCM_FILE; then sleep until killed, or exit when
//                      $FAKE_HOST_THEN_EXIT is set
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

void write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void hang() {
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string path = env("FAKE_HOST_ARGV"); !path.empty()) {
        std::ofstream out(path, std::ios::trunc);
        for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    }
    const std::string mode = env("FAKE_HOST_MODE");
    if (mode.rfind("list:", 0) == 0) {
        write_all(1, read_file(mode.substr(5)));
        return 0;
    }
    if (mode.rfind("bytes:", 0) == 0) {
        const std::size_t n = std::stoul(mode.substr(6));
        write_all(1, "[" + std::string(n - 2, ' ') + "]");
        return 0;
    }
    if (mode.rfind("exit:", 0) == 0) return std::atoi(mode.substr(5).c_str());
    if (mode == "hang") hang();
    if (mode == "capture") {
        std::string lines = env("FAKE_HOST_STDERR");
        for (char& c : lines) {
            if (c == '|') c = '\n';
        }
        if (!lines.empty()) write_all(2, lines + "\n");
        if (const std::string pcm = env("FAKE_HOST_PCM_FILE"); !pcm.empty()) write_all(1, read_file(pcm));
        if (!env("FAKE_HOST_THEN_EXIT").empty()) return 0;
        hang();
    }
    return 2;
}
