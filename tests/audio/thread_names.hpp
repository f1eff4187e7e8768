#pragma once
#include <dirent.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace vokari::audio::test {

// How many threads of this process carry the (possibly cut) name.
inline std::size_t threads_named(const std::string& name) {
    std::size_t count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string text;
        std::getline(comm, text);
        if (text == name) ++count;
    }
    closedir(dir);
    return count;
}

}  // namespace vokari::audio::test
