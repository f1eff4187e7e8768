#pragma once
// The session history of the running program and the "sessions" folder kept in step with it.
// Every operation but `load` runs with the history's lock held (see shared_history.hpp).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/archive/errors.hpp"
#include "vokari/archive/records.hpp"
#include "vokari/archive/rows.hpp"
#include "vokari/core/result.hpp"

namespace vokari::archive {

using MonoTime = std::chrono::steady_clock::time_point;

// The clocks the history reads; tests replace them to step over the 2 s caption throttle.
struct ArchiveClock {
    std::function<Timestamp()> utc_now = &Timestamp::now;
    std::function<MonoTime()> mono_now = &std::chrono::steady_clock::now;
};

// One live caption as the engine and the venue controller hold it.
struct CaptionRow {
    std::string original;
    std::string translation;
    bool mine = false;
    // When its text was spoken; without it a caption is stamped when it first appears.
    std::optional<MonoTime> spoken_at;
    // Its languages, where the caption came with them.
    std::string source_language = {};
    std::string target_language = {};
};

// A row of the open session's captions that one caption made or changed.
struct CaptionRowChange {
    std::size_t row = 0;
    CaptionRow value;
};

// Caption updates are written at most this often while a session runs.
inline constexpr std::chrono::seconds kCaptionSaveInterval{2};

// The rows one caption changed in a session, as the engine or the venue hands them on.
struct CaptionBatch {
    std::string session_id;  // a batch for a session that is no longer open is dropped
    std::vector<CaptionRowChange> changes;
    std::size_t row_count = 0;
    // Runs, outside the history's lock, when this batch gave the session its first caption.
    std::function<void()> on_listed;
    // The venue's rows: only a venue session takes them, and a venue session takes no others.
    bool venue = false;
};

// The engine's and the venue's caption batches waiting for the caption writer (caption_writer.hpp),
// which applies them to the history in the order they came. Posting takes only the inbox's own
// lock: the engine loop and the venue's run never wait for the history or the disk. A close of
// the open session applies what still waits first, so a stop loses none of it.
class CaptionInbox {
public:
    // False, the batch given back untouched, when no writer takes batches: the caller applies it.
    bool post(CaptionBatch& batch);
    // Leaves the batch whether a writer runs or not: one that starts later, or the close of the
    // open session, applies it. For a caller that must never write the history itself.
    void put(CaptionBatch batch);
    // The batches waiting, oldest first.
    std::vector<CaptionBatch> take();
    // The writer's wake while it runs; empty hands the batches back to their callers.
    void attach(std::function<void()> wake);

private:
    mutable std::mutex mutex_;
    std::vector<CaptionBatch> waiting_;
    std::function<void()> wake_;
};

namespace detail {
struct SaveOrder;
std::shared_ptr<SaveOrder> make_save_order();
}  // namespace detail

// One session's file contents taken under the history's lock, to be written without it.
struct SessionSnapshot {
    std::filesystem::path folder;
    std::string id;
    std::string bytes;
    std::uint64_t sequence = 0;  // later snapshots of the history carry larger numbers
    std::shared_ptr<detail::SaveOrder> order;
};
// A session file beyond this is no record the program wrote (hours of captions come to a few
// megabytes): loading it would hold gigabytes and the window for a minute.
inline constexpr std::uintmax_t kMaxSessionFileBytes = 16u * 1024 * 1024;

// What a load keeps of each session's captions: all of them, or (for a long history) only their
// count, title and folded texts, the captions staying in the file until something reads them.
enum class CaptionLoad { InMemory, InFile };

struct ArchiveHistory {
    std::filesystem::path folder;
    std::vector<Session> sessions;  // newest first
    std::optional<std::string> open_session_id;
    MonoTime last_saved{};
    std::optional<MonoTime> open_since;
    ArchiveClock clock;
    // The open session holds captions that its file does not have yet.
    bool captions_unsaved = false;
    // Set while a caption writer runs (caption_writer.hpp): a sync then leaves the file to it
    // and only wakes it.
    std::function<void()> wake_caption_writer;
    // Where the engine leaves its caption batches while a caption writer runs.
    std::shared_ptr<CaptionInbox> caption_inbox = std::make_shared<CaptionInbox>();
    // Shared by every save of this history, so that an older snapshot never replaces a newer one.
    std::shared_ptr<detail::SaveOrder> save_order = detail::make_save_order();
    // Files the load left aside for their size (kMaxSessionFileBytes).
    std::size_t oversized_skipped = 0;
    // A session whose file lags behind memory because its last write failed, with the reason;
    // the next write of it that lands ends it.
    struct Unsaved {
        std::string id;
        std::string reason;
    };
    std::optional<Unsaved> unsaved;
    // The open session's captions as its last write serialised them.
    CaptionsJson captions_json;

    // Creates the folder and reads every "<id>.json" in it; unreadable files are skipped with
    // "VOKARI_ARCHIVE skipped unreadable session <path>" on standard error, files above
    // kMaxSessionFileBytes with "VOKARI_ARCHIVE skipped oversized session <path> (<n> bytes)".
    static Result<ArchiveHistory, Error> load(const std::filesystem::path& folder, ArchiveClock clock = {},
                                              CaptionLoad captions = CaptionLoad::InMemory);
    // Creates the folder and holds no sessions yet: the program starts with it and adopts what
    // `load` reads later, so the first window does not wait for the history.
    static Result<ArchiveHistory, Error> open_empty(const std::filesystem::path& folder, ArchiveClock clock = {});
    // Takes in sessions read from the folder after the program began using it. A session this
    // history already holds (begun or changed since) stays as it is here. Until then only those
    // are listed, so none of the read ones can have been deleted meanwhile.
    void adopt_loaded(std::vector<Session> loaded);

    // Stamps the open session's end, saves it and forgets it; success when none is open. A close
    // whose write failed keeps the session open with its end.
    Status close_open_session();
    // The open session has ended, but its file does not say so yet.
    bool end_unsaved() const;
    // Writes again the session whose last write failed, finishing it with the end it was given
    // when it had ended.
    Status save_unsaved();
    // Makes the open session's captions equal to the rows; writes at most every 2 s, itself or
    // through the caption writer. A row that knows when it was spoken is stamped with that,
    // however the rows were cut before.
    Status sync_captions(const std::vector<CaptionRow>& rows);
    // The same for the rows one caption changed, leaving `row_count` rows: costs what changed, not
    // what the session holds. A change past the rows held is a row missed before and is dropped.
    Status apply_caption_changes(const std::vector<CaptionRowChange>& changes, std::size_t row_count);
    // Applies the inbox's batches for the open session in order; the others are dropped. Gives
    // the notices of the batches that listed the session, to run once the lock is let go.
    std::vector<std::function<void()>> apply_caption_inbox();
    // While no caption writer runs (its thread could not start), the engine's batches wait in the
    // inbox: a periodic look brings them in here and writes the open session at most every 2 s,
    // as the writer would. Gives the notices as apply_caption_inbox does; does nothing while a
    // writer runs.
    struct WaitingCaptions {
        std::vector<std::function<void()>> listed;
        Status saved;
    };
    WaitingCaptions take_in_waiting_captions();
    // Replaces the bill with the same id in that session, or adds it, then saves. An unknown
    // session (or no archive context at all) is no error.
    Status put_bill(std::optional<std::string_view> session_id, ArchivedBill bill, bool personal);

    // The archive list's rows for a search text, newest first (see rows.hpp).
    std::vector<SessionListRow> list_rows(std::string_view query, bool english) const;
    std::vector<SessionListRow> list_rows(std::string_view query, bool english, const Timestamp& now) const;
    // The first `count` rows of the unfiltered list, without building the others.
    std::vector<SessionListRow> newest_rows(std::size_t count, bool english) const;

    Session* find(std::string_view id);
    const Session* find(std::string_view id) const;
    // The open session, when one is open and still listed.
    const Session* open_session() const;

private:
    // Where the open session's captions are, and the stamp of a row that first appears now.
    struct CaptionTarget {
        std::vector<Caption>* captions = nullptr;
        std::size_t index = 0;
        MonoTime now{};
        std::uint64_t now_ms = 0;
    };
    std::optional<CaptionTarget> caption_target();
    void put_caption(CaptionTarget& target, std::size_t row, const CaptionRow& value);
    Status captions_changed(const CaptionTarget& target);
};

// The captions of a listed session: those in memory, or those its file holds now.
Result<std::vector<Caption>, Error> session_captions(const ArchiveHistory& history, const Session& session);
// Reads the captions of a session whose captions stay in its file, from the file in `folder`.
Result<std::vector<Caption>, Error> read_stored_captions(const std::filesystem::path& folder, const Session& session);

// Closes the open session, then opens a new one and saves it. `listen_codes` is (listen
// source, listen target) for a meeting with one language pair per route.
Status begin_session(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                     api::SessionMode mode, std::string_view source_code, std::string_view target_code,
                     const std::optional<std::pair<std::string, std::string>>& listen_codes);
Status begin_meeting_session(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                             std::string_view source_code, std::string_view target_code);
// The speak route's source and target, then the listen route's.
Status begin_meeting_session_both(ArchiveHistory& history, std::string_view provider, std::string_view direction,
                                  std::string_view speak_source, std::string_view speak_target,
                                  std::string_view listen_source, std::string_view listen_target);
// The direction label is "<source> → <target>".
Status begin_venue_session(ArchiveHistory& history, std::string_view provider, std::string_view source_code,
                           std::string_view target_code);

// Deletes a closed session's file and list entry. A file that has already vanished does not
// keep the entry alive.
Status delete_session(ArchiveHistory& history, std::string_view id);

// Writes the session at `index` through "<id>.json.tmp".
Status save_session(ArchiveHistory& history, std::size_t index);

// The two halves of a save: the snapshot under the lock, the write with or without it. A write
// whose snapshot is older than one already written for that session is skipped as done.
Result<SessionSnapshot, Error> snapshot_session(ArchiveHistory& history, std::size_t index);
Status write_snapshot(const SessionSnapshot& snapshot);

// Removes the "<id>.json.tmp" files that killed saves left in the archive folder. Run before the
// history is loaded: a save that is still to come is never removed.
void remove_session_leftovers(const std::filesystem::path& folder);

// "20250301T081502.123Z-" and 32 lower-case hex digits of a random version-4 UUID.
std::string make_session_id(const Timestamp& started_at);

}  // namespace vokari::archive
