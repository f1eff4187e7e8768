// A small stand-in for libFuzzer's driver when the compiler has no -fsanitize=fuzzer: it runs
// every seed file, then random mutations of them for a bounded time, under the sanitizers.
// Accepts the libFuzzer flags the test command uses: -max_total_time=N, -seed=N, -runs=N.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty input, not an error.
Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Applies one to four random edits in place. pick(n) returns an index below n, or 0 when n is 0;
// insertions pass size + 1 so that the end of the input is a possible position.
void mutate(Bytes& b, std::mt19937_64& rng, const std::vector<Bytes>& pool) {
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); };
    int rounds = 1 + static_cast<int>(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 7) {
            case 0: if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
            case 1: if (!b.empty()) b[pick(b.size())] = static_cast<std::uint8_t>(rng()); break;
            case 2: b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<std::uint8_t>(rng())); break;
            case 3: if (!b.empty()) b.erase(b.begin() + static_cast<long>(pick(b.size()))); break;
            case 4: {  // interesting bytes for text formats
                static const char k[] = "{}[]\":,0-1.e9\\u\n ";
                // The - 1 keeps the string's terminating zero out of the choice.
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<std::uint8_t>(k[pick(sizeof k - 1)]));
                break;
            }
            case 5: if (!pool.empty()) {  // splice from another input
                const Bytes& o = pool[pick(pool.size())];
                if (!o.empty()) {
                    // The length is bounded by what remains after from: with 10 bytes and from = 7
                    // it is 1 to 3, so the range never runs past the end of o.
                    std::size_t from = pick(o.size()), len = 1 + pick(std::min<std::size_t>(64, o.size() - from));
                    b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), o.begin() + static_cast<long>(from),
                             o.begin() + static_cast<long>(from + len));
                }
            } break;
            // The new size is below the current one, so this always shortens the input, possibly
            // to nothing.
            case 6: if (b.size() > 1) b.resize(pick(b.size())); break;
        }
    }
    if (b.size() > 1 << 16) b.resize(1 << 16);
}

}  // namespace

int main(int argc, char** argv) {
    double max_seconds = 10;
    long long max_runs = -1;
    // A fixed default makes the random sequence repeatable, though a time limit can still cut it
    // at a different run.
    std::uint64_t seed = 12345;
    std::vector<Bytes> pool;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("-max_total_time=", 0) == 0) max_seconds = std::atof(a.c_str() + 16);
        else if (a.rfind("-runs=", 0) == 0) max_runs = std::atoll(a.c_str() + 6);
        else if (a.rfind("-seed=", 0) == 0) seed = std::strtoull(a.c_str() + 6, nullptr, 10);
        else if (!a.empty() && a[0] == '-') continue;
        else if (std::filesystem::is_directory(a)) {
            // Subdirectories are not entered. The iteration order is unspecified, so the same seed
            // may pick different inputs on another machine.
            for (auto& e : std::filesystem::directory_iterator(a))
                if (e.is_regular_file()) pool.push_back(read_file(e.path()));
        } else if (std::filesystem::is_regular_file(a)) {
            pool.push_back(read_file(a));
        }
    }
    // Seeds run unmodified before the clock starts and are not counted in runs, so even a time
    // limit of 0 replays them all.
    for (const Bytes& b : pool) LLVMFuzzerTestOneInput(b.data(), b.size());
    // The loop takes rng() modulo the pool size, which must not be zero.
    if (pool.empty()) pool.push_back({});
    std::mt19937_64 rng(seed);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
    long long runs = 0;
    // The limits are checked only between runs; an input that hangs the target is not interrupted.
    while ((max_runs < 0 || runs < max_runs) && std::chrono::steady_clock::now() < deadline) {
        // A copy, so that mutation leaves the pool entry intact and splicing never inserts a
        // vector's own range into itself.
        Bytes b = pool[static_cast<std::size_t>(rng() % pool.size())];
        mutate(b, rng, pool);
        LLVMFuzzerTestOneInput(b.data(), b.size());
        // About one in sixteen mutants is kept, without regard to coverage, so later mutations can
        // build on earlier ones. Both limits bound the pool's memory, and the move is fine because
        // b is not used again.
        if (b.size() < 4096 && pool.size() < 4096 && rng() % 16 == 0) pool.push_back(std::move(b));
        ++runs;
    }
    std::printf("fuzz: %lld runs, %zu inputs in pool\n", runs, pool.size());
    return 0;
}
