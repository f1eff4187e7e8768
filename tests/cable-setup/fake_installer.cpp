// Stands in for vokari-driver-setup: notes each run in the file named by VOKARI_FAKE_INSTALLER_MARK
// and exits with the code in VOKARI_FAKE_INSTALLER_EXIT; with VOKARI_FAKE_INSTALLER_HANG set it
// never ends on its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
    if (const char* mark = std::getenv("VOKARI_FAKE_INSTALLER_MARK")) {
        if (FILE* f = std::fopen(mark, "a")) {
            std::fputs("ran\n", f);
            std::fclose(f);
        }
    }
    if (std::getenv("VOKARI_FAKE_INSTALLER_HANG")) {
        for (;;) pause();
    }
    const char* code = std::getenv("VOKARI_FAKE_INSTALLER_EXIT");
    return code ? std::atoi(code) : 0;
}
