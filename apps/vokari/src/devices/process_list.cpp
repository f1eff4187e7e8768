/*
 * Turns the audio host's process listing into the sources a user can listen to. run_process_list
 * starts the host as a child process, watches it under limits of time and size, and hands its
 * output to parse_process_rows; list_audio_processes then passes the rows to sources_from_rows. A
 * failed run or a malformed answer gives an error, not a partial list, whereas a row whose id is
 * not a usable pid is merely skipped. Nothing is kept between calls.
 */
#include "devices/process_list.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <thread>

#include "devices/cable_lookup.hpp"
#include "devices/texts.hpp"
#include "vokari/core/strict_json.hpp"
#include "vokari/platform/child_process.hpp"

namespace vokari::devices {

namespace {

using json::Json;

// Must name each member that read_row reads: one left out here would be filtered away and look
// absent to the reader.
constexpr std::string_view kRowFields[] = {"id", "label", "exe", "start_time", "active"};

// A value that is not an object goes to the reader unfiltered, which leaves the array form to it.
// Such a row has no keys, so the reads below have to stay in the declared order.
json::JsonResult<ProcessRow> read_row(const Json& value) {
    // Unknown keys are skipped: only the row's own members reach the strict reader.
    Json known;
    const Json* source = &value;
    if (value.is_object()) {
        known = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (std::find(std::begin(kRowFields), std::end(kRowFields), it.key()) != std::end(kRowFields)) {
                known[it.key()] = it.value();
            }
        }
        source = &known;
    }
    json::ObjectReader r(*source, "struct ProcessRow");
    ProcessRow row;
    row.id = r.required<std::string>("id");
    row.label = r.required<std::string>("label");
    row.exe = r.required<std::string>("exe");
    row.start_time = r.optional<std::uint64_t>("start_time");
    row.active = r.required<bool>("active");
    // The reads hand back plain values, so a missing or mistyped member shows up here; the row
    // must not be used before this check.
    auto done = r.finish();
    if (!done) return Err(std::move(done).error());
    return row;
}

Error list_error(std::string text) { return Error(ErrorCode::Devices, std::move(text)); }

}  // namespace

Result<std::vector<ProcessRow>, Error> parse_process_rows(std::string_view text) {
    auto parsed = json::parse_strict(text);
    if (!parsed) return Err(list_error(parsed.error().to_string()));
    auto rows = json::read_array(*parsed, read_row);
    if (!rows) return Err(list_error(rows.error().to_string()));
    return std::move(rows).value();
}

// "pid:42" gives 42 and "pid:-7" gives -7, while "pid:", "pid:+" and "pid:4x" give nothing.
std::optional<std::int32_t> parse_row_pid(std::string_view id) {
    if (!id.starts_with("pid:") || id.size() <= 4) return std::nullopt;
    std::string_view digits = id.substr(4);
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking inside the loop keeps a long run of digits from overflowing the 64-bit value.
        // 2147483648 still passes here because its negative is the lowest 32-bit number; without a
        // minus sign the range check after the loop refuses it.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Works in two passes, because a key can be judged unique only after all rows have been counted.
std::vector<ListenSource> sources_from_rows(const std::vector<ProcessRow>& rows, std::uint32_t own_pid,
                                            bool listen_cable_ready) {
    std::vector<ListenSource> entries;
    std::map<std::string, std::size_t> key_count;
    std::vector<std::string> own_exes;
    for (const auto& row : rows) {
        const auto pid = parse_row_pid(row.id);
        if (!pid) continue;
        ListenSource source = ListenSource::process(row.start_time, row.exe, row.label, *pid);
        // The program's own processes count too, so that a second process of it never stands
        // alone under the shared executable.
        key_count[listen_source_key(source)] += 1;
        // Both sides are widened to 64 bits, so a pid of -1 does not match an own pid of
        // 4294967295.
        if (static_cast<std::int64_t>(*pid) == static_cast<std::int64_t>(own_pid)) {
            own_exes.push_back(row.exe);
            continue;
        }
        entries.push_back(std::move(source));
    }
    // Equal labels keep the host's order. The fixed sources are added afterwards and so stay in
    // front.
    std::stable_sort(entries.begin(), entries.end(), [](const ListenSource& a, const ListenSource& b) {
        return listen_source_label(a) < listen_source_label(b);
    });
    std::vector<ListenSource> out{ListenSource::off()};
    if (listen_cable_ready) out.push_back(ListenSource::meeting_bus());
    out.push_back(ListenSource::system());
    for (auto& e : entries) {
        // The count covers the whole list, so the first of two equal keys is dropped as well as
        // the second: keys a, a, b leave only b.
        if (key_count[listen_source_key(e)] != 1) continue;
        // Leaves out a process that runs the program's own executable under another pid, even when
        // its key is unique.
        if (std::find(own_exes.begin(), own_exes.end(), e.exe) != own_exes.end()) continue;
        out.push_back(std::move(e));
    }
    return out;
}

Result<std::vector<ProcessRow>, Error> run_process_list(const std::filesystem::path& audio_host,
                                                       const ProcessListLimits& limits) {
    // Declared before the child, so it outlives it. With a file in place of a pipe, the child
    // cannot block on a full pipe while the loop below only polls.
    auto file = platform::TempFile::create();
    if (!file) return Err(std::move(file).error());
    platform::ChildLaunch launch;
    launch.program = audio_host;
    launch.args = {"--list"};
    launch.stdout_to = platform::ChildOutput::File;
    launch.stdout_file = &*file;
    launch.stderr_to = platform::ChildOutput::Null;
    auto child = platform::ChildProcess::spawn(launch);
    if (!child) return Err(std::move(child).error());

    // The wait after the kill collects the ended process. Both results are ignored because the
    // caller reports the error that led here.
    auto stop_child = [&] {
        (void)child->kill();
        (void)child->wait();
    };
    const auto started = std::chrono::steady_clock::now();
    platform::ExitStatus status;
    for (;;) {
        // Three outcomes: the wait itself failed, the child ended with a status, or an empty value
        // while it still runs.
        auto ended = child->try_wait();
        if (!ended) {
            stop_child();
            return Err(list_error("audio process list wait: " + ended.error().message));
        }
        if (*ended) {
            status = **ended;
            break;
        }
        // A child already seen to have ended skips this test and the time limit, so the size is
        // tested once more after the read.
        auto size = file->size();
        if (!size) {
            stop_child();
            return Err(list_error("audio process list output: " + size.error().message));
        }
        if (*size > limits.max_bytes) {
            stop_child();
            return Err(list_error("audio process list exceeds size limit"));
        }
        // The time is looked at once per poll, so with the defaults a hung child is stopped at
        // about 5000 ms, give or take a 10 ms sleep.
        if (std::chrono::steady_clock::now() - started >= limits.time_limit) {
            stop_child();
            return Err(list_error("audio process list timed out"));
        }
        std::this_thread::sleep_for(limits.poll);
    }
    if (!status.success()) return Err(list_error("audio process list exited " + status.describe()));
    // One byte more than the limit is asked for: with 1048576 allowed, an answer of exactly that
    // size passes, and a longer one shows as 1048577 bytes without being read whole.
    auto bytes = file->read_from_start(static_cast<std::size_t>(limits.max_bytes) + 1);
    if (!bytes) return Err(std::move(bytes).error());
    if (bytes->size() > limits.max_bytes) return Err(list_error("audio process list exceeds size limit"));
    return parse_process_rows(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

namespace audio_sources {

Result<std::vector<ListenSource>, Error> list_audio_processes(const std::filesystem::path& audio_host,
                                                              std::uint32_t own_pid) {
    auto rows = run_process_list(audio_host);
    if (!rows) return Err(std::move(rows).error());
    // The cable's readiness is read after the child has finished, so it is as fresh as the rows.
    return sources_from_rows(*rows, own_pid, cable_lookup().listen_cable_ready());
}

}  // namespace audio_sources

}  // namespace vokari::devices
