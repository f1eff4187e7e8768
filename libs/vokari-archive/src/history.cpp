/*
 * Keeps a list of sessions in memory and one JSON file for each saved session in a folder. Loading
 * reads the files into a list sorted newest first; later changes are made in memory and written by
 * taking a snapshot and replacing the whole file. At most one session is open, and captions reach
 * it directly or through an inbox. Starting a session first closes the one before it, and a failed
 * write is remembered so it can be tried again. The inbox and the file writes have their own
 * mutexes, but the session list has none here, so its users must take turns.
 */
#include "vokari/archive/history.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <random>
#include <unordered_map>
#include <utility>

#include "civil.hpp"
#include "paths.hpp"
#include "vokari/archive/search_texts.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::archive {

namespace fs = std::filesystem;

namespace detail {

// Saves run under the history's lock or, for the caption writer, after it: the file lock puts
// them in line, and the sequence keeps a late, older snapshot from replacing a newer file.
struct SaveOrder {
    // Goes up by one for each snapshot of any session, so a session's numbers may have gaps but
    // still rise in the order its snapshots were taken.
    std::atomic<std::uint64_t> next{0};
    std::mutex files;
    // Holds the highest sequence written for each session id. A new id starts at 0 and the first
    // snapshot is numbered 1, so a first write is not mistaken for a late one.
    std::unordered_map<std::string, std::uint64_t> written;  // under `files`
};

std::shared_ptr<SaveOrder> make_save_order() { return std::make_shared<SaveOrder>(); }

}  // namespace detail

namespace {

constexpr std::string_view kSkipLine = "VOKARI_ARCHIVE skipped unreadable session ";

// One directory entry: the session it holds, nothing for an entry skipped in silence, or a
// skip line for an unreadable one.
enum class EntryOutcome { Accepted, Ignored, Unreadable, Oversized };

// Appends to `out` only when the outcome is Accepted, so a refused file leaves no half-read
// session in the list. With `texts` set, the captions move into that store and the session keeps
// only a reference to them.
EntryOutcome read_entry(const fs::directory_entry& entry, std::vector<Session>& out,
                        const std::shared_ptr<SearchTexts>& texts) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link in the folder is ignored even when
    // it points to a regular file.
    const fs::file_status st = entry.symlink_status(ec);
    if (ec) return EntryOutcome::Unreadable;
    if (!fs::is_regular_file(st)) return EntryOutcome::Ignored;
    const fs::path& path = entry.path();
    if (detail::path_utf8(path.extension()) != ".json") return EntryOutcome::Ignored;
    const std::string name = detail::path_utf8(path.filename());
    // The extension is known to be the five characters of ".json" here, so the subtraction cannot
    // wrap: "abc.json" has 8 characters and leaves "abc".
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 5);

    const std::uintmax_t size = entry.file_size(ec);
    if (ec) return EntryOutcome::Unreadable;
    // The size is checked before the read, so an oversized file is never brought into memory. A
    // file of exactly kMaxSessionFileBytes is still read.
    if (size > kMaxSessionFileBytes) return EntryOutcome::Oversized;
    const auto bytes = platform::read_file(path);
    if (!bytes) return EntryOutcome::Unreadable;
    auto session = Session::from_json(*bytes);
    // The id must equal the file name because saving and deleting build their path from the id. A
    // copy under another name would otherwise be listed twice and its changes would go to the
    // first file.
    if (!session || !is_safe_session_id(session->id) || session->id != stem) return EntryOutcome::Unreadable;
    if (texts) {
        session->stored_captions = texts->add(session->captions);
        session->stored_captions->texts = texts;
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity for
        // every loaded session.
        std::vector<Caption>().swap(session->captions);
    }
    out.push_back(std::move(*session));
    return EntryOutcome::Accepted;
}

// The folder holds meeting transcripts: private from its creation.
Status create_folder(const fs::path& folder) {
    if (auto made = platform::create_directories(folder); !made) {
        return Err(io_error(made.error()));
    }
    return {};
}

std::optional<std::size_t> index_of(const std::vector<Session>& sessions, std::string_view id) {
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i].id == id) return i;
    }
    return std::nullopt;
}

}  // namespace

// Fails only when the folder cannot be created or opened. A single bad file is logged and passed
// over, so it does not cost the user the rest of the archive.
Result<ArchiveHistory, Error> ArchiveHistory::load(const fs::path& folder, ArchiveClock clock, CaptionLoad captions) {
    VOKARI_TRY_STATUS(create_folder(folder));
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return Err(io_error(ec));

    std::vector<Session> sessions;
    // Without a store, read_entry leaves the captions in each session; with one, they are left to
    // the file and read again when someone needs them.
    auto texts = captions == CaptionLoad::InFile ? std::make_shared<SearchTexts>() : nullptr;
    std::size_t oversized = 0;
    for (const fs::directory_iterator end; it != end;) {
        const EntryOutcome outcome = read_entry(*it, sessions, texts);
        if (outcome == EntryOutcome::Unreadable) log::err(fmt::format("{}{}", kSkipLine, detail::path_utf8(it->path())));
        if (outcome == EntryOutcome::Oversized) {
            ++oversized;
            // A separate error code keeps a failed size query, made only for the log line, from
            // being mixed up with the state of the listing.
            std::error_code size_ec;
            log::err(fmt::format("VOKARI_ARCHIVE skipped oversized session {} ({} bytes)", detail::path_utf8(it->path()),
                                 it->file_size(size_ec)));
        }
        // This form reports a failure through `ec`, where ++it would throw.
        it.increment(ec);
        if (ec) {
            // The listing broke off: keep what was read rather than lose the archive for the run.
            log::err(fmt::format("{}{}", kSkipLine, detail::path_utf8(folder)));
            break;
        }
    }
    // The sort is stable, so sessions with the same start time keep the order in which the folder
    // listed them.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const Session& a, const Session& b) { return a.started_at > b.started_at; });

    ArchiveHistory h;
    h.folder = folder;
    h.sessions = std::move(sessions);
    h.oversized_skipped = oversized;
    // The clock must be read before the next line moves it away. Starting from now also means the
    // first timed caption save waits a full interval.
    h.last_saved = clock.mono_now();
    h.clock = std::move(clock);
    return h;
}

// Reads no session files, so the history can be used at once; sessions loaded elsewhere can be
// merged in later with adopt_loaded.
Result<ArchiveHistory, Error> ArchiveHistory::open_empty(const fs::path& folder, ArchiveClock clock) {
    VOKARI_TRY_STATUS(create_folder(folder));
    ArchiveHistory h;
    h.folder = folder;
    h.last_saved = clock.mono_now();
    h.clock = std::move(clock);
    return h;
}

// Merges sessions read from the folder into a history that may already be in use. Where both hold
// the same id the one in memory wins, since it may have changes its file does not. The list is
// rebuilt, so indexes, pointers and caption targets taken earlier no longer hold.
void ArchiveHistory::adopt_loaded(std::vector<Session> loaded) {
    std::vector<Session> adopted;
    adopted.reserve(loaded.size() + sessions.size());
    for (auto& session : loaded) {
        // find looks in `sessions`, which stays untouched until this loop is over; moving its
        // entries first would hide the duplicates.
        if (!find(session.id)) adopted.push_back(std::move(session));
    }
    for (auto& session : sessions) adopted.push_back(std::move(session));
    std::stable_sort(adopted.begin(), adopted.end(),
                     [](const Session& a, const Session& b) { return a.started_at > b.started_at; });
    sessions = std::move(adopted);
}

// Reads and parses the whole file on each call. A missing file gives the not-found error, while
// any other read failure keeps its cause as an I/O error.
Result<std::vector<Caption>, Error> read_stored_captions(const fs::path& folder, const Session& session) {
    // The id becomes part of a path, so it is checked before a file is touched.
    if (!is_safe_session_id(session.id)) return Err(session_not_found());
    const fs::path path = folder / (session.id + ".json");
    auto bytes = platform::read_file(path);
    if (!bytes) {
        if (platform::is_not_found(bytes.error())) return Err(session_not_found());
        return Err(io_error(bytes.error()));
    }
    auto read = Session::from_json(*bytes);
    // A file that no longer holds this session is no source of its captions.
    if (!read || read->id != session.id) return Err(session_not_found());
    // The captions are a member of a local result, which a plain return would copy; the move hands
    // the vector over.
    return std::move(read->captions);
}

// Gives a copy of the captions in memory, or reads them from the file when the session only refers
// to them. Reading does not bring them back into the session, so the history stays unchanged.
Result<std::vector<Caption>, Error> session_captions(const ArchiveHistory& history, const Session& session) {
    if (!session.stored_captions) return session.captions;
    return read_stored_captions(history.folder, session);
}

// The pointer points into the vector and holds only until a session is added, removed or the list
// is sorted again.
Session* ArchiveHistory::find(std::string_view id) {
    const auto i = index_of(sessions, id);
    return i ? &sessions[*i] : nullptr;
}

const Session* ArchiveHistory::find(std::string_view id) const {
    const auto i = index_of(sessions, id);
    return i ? &sessions[*i] : nullptr;
}

const Session* ArchiveHistory::open_session() const { return open_session_id ? find(*open_session_id) : nullptr; }

Status ArchiveHistory::close_open_session() {
    // What the engine handed on before the stop belongs in the file the close writes; the lists
    // are rebuilt by whoever closes, so the notices are not needed.
    (void)apply_caption_inbox();
    if (!open_session_id) return {};
    if (const auto i = index_of(sessions, *open_session_id)) {
        // The end is set before the save so that the file written by the close already contains
        // it.
        sessions[*i].ended_at = clock.utc_now();
        // If this write fails, the id stays open while ended_at is set. end_unsaved() recognises
        // that state, and save_unsaved() can finish the close later.
        VOKARI_TRY_STATUS(save_session(*this, *i));
    }
    open_session_id.reset();
    open_since.reset();
    return {};
}

// True between a refused closing write and the one that succeeds: the session has its end but
// still counts as open.
bool ArchiveHistory::end_unsaved() const {
    const Session* open = open_session();
    return open && open->ended_at.has_value();
}

// Writes at most one session per call. When an ended open session goes first, a failure recorded
// for another session stays in `unsaved` for the next call, provided this write succeeds.
Status ArchiveHistory::save_unsaved() {
    // An ended session still open had its end refused: it goes first. Its file may hold the end
    // by now (the caption writer's); only a write here closes it.
    const std::optional<std::string> id = end_unsaved() ? open_session_id : unsaved ? std::optional(unsaved->id) : std::nullopt;
    if (!id) return {};
    const auto i = index_of(sessions, *id);
    if (!i) {
        // The session has left the list since its write failed, for example by delete_session, so
        // there is nothing left to try again.
        unsaved.reset();
        return {};
    }
    // An ended session keeps the end it was given when it stopped, not the time of this write.
    const bool ending = end_unsaved() && *open_session_id == *id;
    VOKARI_TRY_STATUS(save_session(*this, *i));
    if (ending) {
        open_session_id.reset();
        open_since.reset();
    }
    return {};
}

// Finds where new captions go and the time they arrived. The result holds a pointer and an index
// into the session list, so it must be used before that list changes.
std::optional<ArchiveHistory::CaptionTarget> ArchiveHistory::caption_target() {
    if (!open_session_id) return std::nullopt;
    const auto i = index_of(sessions, *open_session_id);
    // An ended session waiting for its file takes no more captions.
    if (!i || sessions[*i].ended_at) return std::nullopt;
    const MonoTime now = clock.mono_now();
    std::uint64_t now_ms = 0;
    // Without a start, or with a clock reading not after it, the time stays 0; subtracting first
    // could turn a negative span into a huge unsigned number.
    if (open_since && now > *open_since) {
        now_ms = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *open_since).count());
    }
    return CaptionTarget{&sessions[*i].captions, *i, now, now_ms};
}

// Changes, appends or ignores one row. With 3 captions, rows 0 to 2 change in place, row 3 is
// appended, and row 5 is dropped because it would leave a gap. New rows must therefore come in
// ascending order.
void ArchiveHistory::put_caption(CaptionTarget& target, std::size_t row, const CaptionRow& value) {
    auto spoken_ms = [this](MonoTime at) -> std::uint64_t {
        if (!open_since || at <= *open_since) return 0;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(at - *open_since).count());
    };
    std::vector<Caption>& captions = *target.captions;
    if (row < captions.size()) {
        Caption& c = captions[row];
        // A row without a spoken time keeps the time it was first given, so later corrections of
        // its text do not move it.
        const std::uint64_t elapsed_ms = value.spoken_at ? spoken_ms(*value.spoken_at) : c.elapsed_ms;
        // A row handed on again unchanged keeps its serialised form for the next write.
        if (c.mine == value.mine && c.original == value.original && c.translation == value.translation &&
            c.elapsed_ms == elapsed_ms && c.source_language == value.source_language &&
            c.target_language == value.target_language) {
            return;
        }
        c.mine = value.mine;
        c.original = value.original;
        c.translation = value.translation;
        c.elapsed_ms = elapsed_ms;
        c.source_language = value.source_language;
        c.target_language = value.target_language;
    } else if (row == captions.size()) {
        captions.push_back(Caption{value.mine, value.original, value.translation,
                                   value.spoken_at ? spoken_ms(*value.spoken_at) : target.now_ms, value.source_language,
                                   value.target_language});
    } else {
        return;
    }
    // The cached JSON may belong to another session; only when it is this one's must the text from
    // this row on be made again.
    if (captions_json.session_id == sessions[target.index].id) captions_json.changed_from(row);
}

// Decides when changed captions reach the disk. With a caption writer attached it only wakes the
// writer; otherwise it saves here, at most once per kCaptionSaveInterval.
Status ArchiveHistory::captions_changed(const CaptionTarget& target) {
    captions_unsaved = true;
    if (wake_caption_writer) {
        wake_caption_writer();
        return {};
    }
    if (target.now - last_saved < kCaptionSaveInterval) return {};
    VOKARI_TRY_STATUS(save_session(*this, target.index));
    // Reached only after a successful save. After a failure the old time stays, so the next change
    // tries again at once instead of waiting another interval.
    last_saved = clock.mono_now();
    return {};
}

// Takes the full list of rows and makes the session match it: with 5 captions and 3 rows, three
// are compared and the last two are cut off. Without an open session that takes captions, it
// succeeds and does nothing.
Status ArchiveHistory::sync_captions(const std::vector<CaptionRow>& rows) {
    auto target = caption_target();
    if (!target) return {};
    for (std::size_t j = 0; j < rows.size(); ++j) put_caption(*target, j, rows[j]);
    if (target->captions->size() > rows.size()) target->captions->resize(rows.size());
    return captions_changed(*target);
}

// Takes only the changed rows plus the total count. The count is what removes rows, since a
// removed row does not appear among the changes.
Status ArchiveHistory::apply_caption_changes(const std::vector<CaptionRowChange>& changes, std::size_t row_count) {
    auto target = caption_target();
    if (!target) return {};
    for (const CaptionRowChange& change : changes) put_caption(*target, change.row, change.value);
    if (target->captions->size() > row_count) target->captions->resize(row_count);
    return captions_changed(*target);
}

// Takes the batch only while a wake function is attached. On false the batch has not been moved
// from, so the caller still has it and can deliver it another way.
bool CaptionInbox::post(CaptionBatch& batch) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        if (!wake_) return false;
        waiting_.push_back(std::move(batch));
        wake = wake_;
    }
    // The function is copied under the lock and called after it. A wake function that calls take()
    // directly would otherwise lock the same mutex twice.
    wake();
    return true;
}

// Unlike post, queues the batch even when nobody is attached; it then waits until someone calls
// take().
void CaptionInbox::put(CaptionBatch batch) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(batch));
        wake = wake_;
    }
    if (wake) wake();
}

std::vector<CaptionBatch> CaptionInbox::take() {
    std::lock_guard lock(mutex_);
    // The exchange empties the queue in the same locked step, so no batch is handed out twice.
    return std::exchange(waiting_, {});
}

// An empty function detaches the reader: post then refuses batches, while put goes on queueing
// them. Batches already waiting stay in the queue.
void CaptionInbox::attach(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

// Applies the waiting batches in the order they were queued, without saving. It returns the
// callbacks of batches that gave a session its first entry in the lists, leaving the caller to
// choose when to run them.
std::vector<std::function<void()>> ArchiveHistory::apply_caption_inbox() {
    std::vector<std::function<void()>> listed;
    std::vector<CaptionBatch> batches = caption_inbox->take();
    std::optional<CaptionTarget> target;
    for (CaptionBatch& batch : batches) {
        // A batch can arrive after its session was closed or replaced; it is dropped so its rows
        // do not land in another session.
        if (open_session_id != batch.session_id) continue;
        // One target serves all batches, since nothing in this loop changes the session list. New
        // rows without a spoken time therefore share the same arrival time.
        if (!target) target = caption_target();
        // An ended session takes no more captions. The inbox is already empty by now, so the
        // remaining batches are dropped too.
        if (!target) break;
        const Session& session = sessions[target->index];
        // A venue session's captions are the venue controller's, not the engine's.
        if ((session.mode == api::SessionMode::Venue) != batch.venue) continue;
        // A session without captions or bills is left out of the lists until it has one.
        const bool was_listed = !session.captions.empty() || !session.bills.empty();
        for (const CaptionRowChange& change : batch.changes) put_caption(*target, change.row, change.value);
        if (target->captions->size() > batch.row_count) target->captions->resize(batch.row_count);
        captions_unsaved = true;
        if (!was_listed && !session.captions.empty() && batch.on_listed) listed.push_back(std::move(batch.on_listed));
    }
    return listed;
}

// Does the caption writer's work when none is attached; otherwise it leaves the inbox alone.
ArchiveHistory::WaitingCaptions ArchiveHistory::take_in_waiting_captions() {
    WaitingCaptions out;
    if (wake_caption_writer) return out;
    out.listed = apply_caption_inbox();
    // The flag can also be set by an earlier change that came too soon after a save. A call with
    // an empty inbox therefore still writes those captions once the interval has passed.
    if (!captions_unsaved) return out;
    if (auto target = caption_target()) out.saved = captions_changed(*target);
    return out;
}

// Adds a bill or replaces the one with the same id, so a later state of a bill does not appear
// twice. A missing or unknown session id counts as success and stores nothing. The bill stays in
// memory when the save fails.
Status ArchiveHistory::put_bill(std::optional<std::string_view> session_id, ArchivedBill bill, bool personal) {
    const auto i = session_id ? index_of(sessions, *session_id) : std::nullopt;
    if (!i) return {};
    bill.personal_api = personal;
    std::vector<ArchivedBill>& bills = sessions[*i].bills;
    const auto same = std::find_if(bills.begin(), bills.end(), [&](const ArchivedBill& b) { return b.id == bill.id; });
    if (same != bills.end()) {
        *same = std::move(bill);
    } else {
        bills.push_back(std::move(bill));
    }
    return save_session(*this, *i);
}

std::vector<SessionListRow> ArchiveHistory::list_rows(std::string_view query, bool english) const {
    return list_rows(query, english, clock.utc_now());
}

std::vector<SessionListRow> ArchiveHistory::list_rows(std::string_view query, bool english,
                                                      const Timestamp& now) const {
    return session_list_rows(sessions, query, english, now);
}

std::vector<SessionListRow> ArchiveHistory::newest_rows(std::size_t count, bool english) const {
    return session_list_rows(sessions, "", english, clock.utc_now(), count);
}

void remove_session_leftovers(const fs::path& folder) {
    // Only names made of a valid session id and the suffix are matched: "abc.json.tmp" has 12
    // characters, and taking off 9 leaves "abc" to check. Other temporary files in the folder are
    // left alone.
    platform::remove_temps(folder, [](std::string_view name) {
        constexpr std::string_view kSuffix = ".json.tmp";
        return name.size() > kSuffix.size() && name.ends_with(kSuffix) &&
               is_safe_session_id(name.substr(0, name.size() - kSuffix.size()));
    });
}

// The id starts with the UTC start time, padded with zeros so that names sort by time, and ends
// with 32 hex digits of a random UUID that keep sessions started in the same millisecond apart.
std::string make_session_id(const Timestamp& started_at) {
    const civil::DateTime dt = civil::utc_date_time(started_at.unix_seconds);
    std::random_device rd;
    std::array<unsigned char, 16> uuid{};
    for (std::size_t k = 0; k < uuid.size(); k += 4) {
        const unsigned int r = rd();
        // Spreads one random number over four bytes, lowest first, so four draws fill the sixteen
        // bytes.
        for (std::size_t b = 0; b < 4; ++b) uuid[k + b] = static_cast<unsigned char>(r >> (8 * b));
    }
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);  // version 4
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // Integer division cuts the nanoseconds down to milliseconds: 7'250'000 gives 7, written as
    // "007".
    std::string id = fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}.{:03}Z-", dt.date.year, dt.date.month, dt.date.day,
                                 dt.hour, dt.minute, dt.second, started_at.nanos / 1'000'000);
    for (unsigned char b : uuid) id += fmt::format("{:02x}", b);
    return id;
}

Status begin_session(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                     api::SessionMode mode, std::string_view source_code, std::string_view target_code,
                     const std::optional<std::pair<std::string, std::string>>& listen_codes) {
    // The previous session is closed first. If its end cannot be written, the new session is not
    // started, so the open id still leads to the one waiting for its file.
    VOKARI_TRY_STATUS(history.close_open_session());
    Session s;
    s.mode = RecordMode{mode, {}};
    s.source_code = source_code;
    s.target_code = target_code;
    if (listen_codes) {
        s.listen_source_code = listen_codes->first;
        s.listen_target_code = listen_codes->second;
    }
    s.started_at = history.clock.utc_now();
    s.id = make_session_id(s.started_at);
    s.provider = provider;
    s.direction = direction;
    // The id must be copied before the next line moves the session into the list.
    history.open_session_id = s.id;
    history.sessions.insert(history.sessions.begin(), std::move(s));
    const MonoTime now = history.clock.mono_now();
    history.open_since = now;
    history.last_saved = now;
    history.captions_unsaved = false;
    // The new session is at the front, hence index 0. If this first write fails, the session stays
    // open and listed, and save_unsaved() can write it later.
    return save_session(history, 0);
}

Status begin_meeting_session(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                             std::string_view source_code, std::string_view target_code) {
    return begin_session(history, provider, direction, api::SessionMode::Meeting, source_code, target_code, std::nullopt);
}

Status begin_meeting_session_both(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                                  std::string_view speak_source, std::string_view speak_target,
                                  std::string_view listen_source, std::string_view listen_target) {
    return begin_session(history, provider, direction, api::SessionMode::Meeting, speak_source, speak_target,
                         std::pair<std::string, std::string>(listen_source, listen_target));
}

Status begin_venue_session(ArchiveHistory& history, std::string_view provider, std::string_view source_code,
                           std::string_view target_code) {
    const std::string direction = fmt::format("{} → {}", source_code, target_code);
    return begin_session(history, provider, direction, api::SessionMode::Venue, source_code, target_code, std::nullopt);
}

Status delete_session(ArchiveHistory& history, std::string_view id) {
    if (history.open_session_id && *history.open_session_id == id) {
        return Err(Error(ErrorCode::ArchivePermissionDenied, std::string(kDeleteOpenSessionText)));
    }
    const auto i = index_of(history.sessions, id);
    // The path is made from the listed session's own id, never from the caller's text.
    if (!i || !is_safe_session_id(history.sessions[*i].id)) return Err(session_not_found());
    std::error_code ec;
    // A file that is already gone counts as deleted; the entry must not become undeletable.
    fs::remove(history.folder / (history.sessions[*i].id + ".json"), ec);
    if (ec) return Err(io_error(ec));
    history.sessions.erase(history.sessions.begin() + static_cast<std::ptrdiff_t>(*i));
    return {};
}

// Takes a snapshot and writes it at once. A failed write is noted in `unsaved`, which holds one
// session, so a later failure replaces an earlier one. A failed snapshot returns before that and
// leaves the note as it was.
Status save_session(ArchiveHistory& history, std::size_t index) {
    VOKARI_TRY(SessionSnapshot snapshot, snapshot_session(history, index));
    if (auto written = write_snapshot(snapshot); !written) {
        history.unsaved = ArchiveHistory::Unsaved{snapshot.id, written.error().message};
        return written;
    }
    // Another session's success must not clear the note, since that session's file is still out of
    // date.
    if (history.unsaved && history.unsaved->id == snapshot.id) history.unsaved.reset();
    // The open session's file now holds every caption it has.
    if (history.open_session_id && *history.open_session_id == snapshot.id) history.captions_unsaved = false;
    return {};
}

// Turns a session into bytes that can be written without the history. The bytes and the sequence
// number are taken together, so a higher number means a newer state.
Result<SessionSnapshot, Error> snapshot_session(ArchiveHistory& history, std::size_t index) {
    if (index >= history.sessions.size()) return Err(session_not_found());
    Session& s = history.sessions[index];
    if (!is_safe_session_id(s.id)) return Err(session_not_found());
    // A file is always written whole: captions still in the file come back into memory first.
    if (s.stored_captions) {
        // If the file cannot be read, the save stops here with the session unchanged; going on
        // would replace the file with one that has no captions.
        VOKARI_TRY(std::vector<Caption> captions, read_stored_captions(history.folder, s));
        s.captions = std::move(captions);
        s.stored_captions.reset();
        // The caption list was replaced as a whole, so any JSON cached for it is out of date from
        // row 0.
        if (history.captions_json.session_id == s.id) history.captions_json.changed_from(0);
    }
    if (!history.save_order) history.save_order = detail::make_save_order();
    // Only the open session's captions grow between writes; another's are written whole.
    const bool open = history.open_session_id && *history.open_session_id == s.id;
    std::string bytes = open ? s.to_json(history.captions_json) : s.to_json();
    return SessionSnapshot{history.folder, s.id, std::move(bytes), ++history.save_order->next, history.save_order};
}

// Needs only the snapshot, so it can run without access to the session list. The mutex is held
// through the whole write, which also keeps two writers off the same temporary file.
Status write_snapshot(const SessionSnapshot& snapshot) {
    if (!is_safe_session_id(snapshot.id) || !snapshot.order) return Err(session_not_found());
    std::lock_guard lock(snapshot.order->files);
    std::uint64_t& written = snapshot.order->written[snapshot.id];
    // If snapshot 5 was written before snapshot 4 gets the lock, 4 finds 5 here and returns
    // success, since the file already holds a newer state.
    if (written >= snapshot.sequence) return {};
    const fs::path target = snapshot.folder / (snapshot.id + ".json");
    const fs::path temp = snapshot.folder / (snapshot.id + ".json.tmp");
    // The bytes go through the temporary file, so the session file is not written in place.
    auto saved = app_paths::replace_file_via(target, temp, app_paths::ExistingTemp::Reuse, snapshot.bytes);
    if (!saved) return Err(io_error(saved.error()));
    // Set only after the file was replaced, so a failed snapshot does not make an equal or older
    // one look late.
    written = snapshot.sequence;
    return {};
}

}  // namespace vokari::archive
