// The font files' read-only pages go back to the file cache; no other mapping is touched.
#include "vokari/platform/memory.hpp"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vokari::platform {
namespace {

namespace fs = std::filesystem;
// Maps temporary copies of files, faults their pages in, calls release_font_file_pages(), and
// compares what /proc/self/smaps reports per mapping. The read-only .TTC and .otf mappings must
// drop to zero resident kB, while a .txt mapping and a written .ttf mapping keep their pages. The
// order matters: pages have to be read before the release, and the resident counts taken before
// anything reads the mappings again.
constexpr std::size_t kBytes = 1 << 20;

// The resident kB of the mapping that begins at `at`.
long resident_kb(const void* at) {
    // A mapping's header line starts with its address range and is followed by its counters, so
    // the loop remembers whether the latest header was the wanted one. The result is -1 when no
    // mapping begins exactly at the address.
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (const auto dash = first.find('-'); dash != std::string::npos && first.find(':') == std::string::npos) {
            // The parse stops at the dash, so a range 7f12a000-7f12b000 yields the start address
            // 0x7f12a000.
            inside = std::strtoull(first.c_str(), nullptr, 16) == reinterpret_cast<std::uintptr_t>(at);
        } else if (inside && first == "Rss:") {
            long kb = 0;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

struct Mapping {
    unsigned char* data = nullptr;
    Mapping(const fs::path& path, int prot) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return;
        void* p = ::mmap(nullptr, kBytes, prot, MAP_PRIVATE, fd, 0);
        ::close(fd);
        // The mapping outlives the closed descriptor. After a failed open or mmap, data stays null
        // and the destructor unmaps nothing.
        if (p != MAP_FAILED) data = static_cast<unsigned char*>(p);
    }
    ~Mapping() {
        if (data) ::munmap(data, kBytes);
    }
    // Reads one byte in each 4096, which is 256 reads for 1 MiB, enough to bring the whole mapping
    // in.
    unsigned sum() const {
        unsigned s = 0;
        for (std::size_t i = 0; i < kBytes; i += 4096) s += data[i];
        return s;
    }
};

TEST(FontFilePages, OnlyReadOnlyFontMappingsAreReleasedAndTheyReadAsBefore) {
    const fs::path folder = fs::temp_directory_path() / ("vokari-font-pages-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    std::vector<char> bytes(kBytes);
    // The first byte of page k is 7k + 1 modulo 256, so pages start 1, 8, 15 and so on, and a page
    // that came back zeroed would change the sum.
    for (std::size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<char>(i * 7 / 4096 + 1);
    for (const char* name : {"Face.TTC", "face.otf", "notes.txt", "edited.ttf"}) {
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        const Mapping collection(folder / "Face.TTC", PROT_READ), face(folder / "face.otf", PROT_READ);
        const Mapping other(folder / "notes.txt", PROT_READ);
        // A private copy that was written to: releasing it would lose the writes.
        const Mapping edited(folder / "edited.ttf", PROT_READ | PROT_WRITE);
        ASSERT_TRUE(collection.data && face.data && other.data && edited.data);
        // The file holds 1 here, so 0xEE can only be read back while the private page survives.
        edited.data[0] = 0xEE;
        const unsigned before = collection.sum();
        (void)face.sum();
        (void)other.sum();
        (void)edited.sum();
        ASSERT_GT(resident_kb(collection.data), 0);

        release_font_file_pages();

        EXPECT_EQ(resident_kb(collection.data), 0);
        EXPECT_EQ(resident_kb(face.data), 0);
        EXPECT_GT(resident_kb(other.data), 0) << "not a font";
        EXPECT_GT(resident_kb(edited.data), 0) << "written to";
        EXPECT_EQ(edited.data[0], 0xEE);
        EXPECT_EQ(collection.sum(), before) << "read again from the file";
    }
    // The mappings have been unmapped at the end of the block above, and a failed removal does not
    // throw.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace vokari::platform
#endif
