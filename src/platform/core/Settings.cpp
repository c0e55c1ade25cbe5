/*
 * Keeps typed key-value pairs in one SQLite table and reports through a listener when they cannot
 * be kept. A Set call goes through Write and Step to a prepared upsert, a Get goes through Read
 * and RowValue, and batches go through Transaction. Reads ask the in-memory overlay, when there is
 * one, before the file. The connection, the path and the overlay are shared under mutex_, which is
 * not recursive: the methods ending in Locked, Step and OverlayRead expect it to be held, and
 * listeners are called only after it is released.
 */
#include "platform/core/Settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Bounds two separate waits: the one in WaitForLock for a single lock, and the retry loop of
// Db::Exec.
constexpr auto BUSY_TIMEOUT = std::chrono::milliseconds(5000);
// SQLite turns a NaN into NULL; a float NaN is kept as this text instead.
constexpr std::string_view NAN_TEXT = "NaN";

// The value column has no declared type, so SQLite stores what is bound without converting it and
// typeof() in the CHECK sees the bound kind. A float row may hold text because NaN is written as
// text. IF NOT EXISTS leaves an existing table untouched, so a change made here does not reach
// files that already have one.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'text')),"
    " value NOT NULL,"
    " CHECK ((type = 'int' AND typeof(value) = 'integer')"
    "     OR (type = 'float' AND typeof(value) IN ('real', 'text'))"
    "     OR (type = 'text' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

// sqlite3_bind_text with a null pointer binds NULL; an empty view must bind an empty text.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must stay alive
    // until the statement is reset or its bindings are cleared.
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// Text of a column, with any embedded NUL kept because the length comes from SQLite; a NULL column
// gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // sqlite3_column_text must come before sqlite3_column_bytes: it may convert the value, and the
    // byte count is that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// Resets a statement when leaving scope, so that no read transaction stays open (it would pin
// an old snapshot and hold back checkpoints) and the bound texts are released.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        // The reset comes first, since bindings can only be changed on a statement that is not in
        // the middle of running.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The value of a row, or nullopt when the type column and the stored value do not agree (only
// possible if the file was edited by hand).
std::optional<Settings::Value> RowValue(sqlite3_stmt* stmt, int type_col, int value_col) {
    auto type = ParseSettingType(ColumnText(stmt, type_col));
    if (!type) return std::nullopt;
    int stored = sqlite3_column_type(stmt, value_col);
    switch (*type) {
        case SettingType::Int: {
            if (stored != SQLITE_INTEGER) return std::nullopt;
            sqlite3_int64 v = sqlite3_column_int64(stmt, value_col);
            // A value outside 32 bits is refused rather than cast: 2147483648 would otherwise come
            // back as -2147483648.
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return Settings::Value(std::in_place_index<0>, static_cast<std::int32_t>(v));
        }
        case SettingType::Float:
            // An integer is accepted for a float row as well, although the CHECK in SCHEMA does
            // not let one in.
            if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)
                return Settings::Value(std::in_place_index<1>,
                                       static_cast<float>(sqlite3_column_double(stmt, value_col)));
            // Only the exact text written for a NaN counts; other text in a float row is a
            // mismatch.
            if (stored == SQLITE_TEXT && ColumnText(stmt, value_col) == NAN_TEXT)
                return Settings::Value(std::in_place_index<1>,
                                       std::numeric_limits<float>::quiet_NaN());
            return std::nullopt;
        case SettingType::Text:
            if (stored != SQLITE_TEXT) return std::nullopt;
            return Settings::Value(std::in_place_index<2>, ColumnText(stmt, value_col));
    }
    return std::nullopt;
}

// The busy handler: called while another connection holds the lock this one needs. A write
// holds the lock for about 0.2 ms, so poll often: SQLite's own busy timeout backs off to 100 ms
// sleeps, and a waiter that only looks that seldom can wait out its whole timeout behind a
// process that writes back to back.
int WaitForLock(void* start_time, int count) {
    // The start time lives in Db::busy_since because SQLite passes only a pointer and a call
    // count; a count of 0 marks a new wait and restarts the clock. The first 20 sleeps take about
    // 1 ms in total, the next 180 about 36 ms, and after that each is 1 ms. Returning 0 gives up,
    // and the SQLite call then ends with SQLITE_BUSY.
    auto& start = *static_cast<std::chrono::steady_clock::time_point*>(start_time);
    auto now = std::chrono::steady_clock::now();
    if (count == 0) start = now;
    if (now - start >= BUSY_TIMEOUT) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(count < 20    ? 50
                                                          : count < 200 ? 200
                                                                        : 1000));
    return 1;
}

// A new database file's directory entry must reach the disk too, or a power cut right after
// the first commit could lose the whole file.
void SyncDirectory(const fs::path& dir) {
    // Best effort: when the folder cannot be opened the sync is skipped, and opening the store
    // still succeeds.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// These names are stored in the type column and listed in the CHECK of SCHEMA, so changing one
// makes existing rows unreadable and new ones refused. ParseSettingType must accept the same
// names.
const char* SettingTypeName(SettingType type) {
    switch (type) {
        case SettingType::Int:
            return "int";
        case SettingType::Float:
            return "float";
        case SettingType::Text:
            return "text";
    }
    return "?";
}

// The match is exact and case-sensitive: "Int" gives nullopt, and RowValue then treats the row as
// a mismatch.
std::optional<SettingType> ParseSettingType(std::string_view name) {
    if (name == "int") return SettingType::Int;
    if (name == "float") return SettingType::Float;
    if (name == "text") return SettingType::Text;
    return std::nullopt;
}

// One connection with its prepared statements. OpenLocked fills it in step by step, so a member
// may still be null when it is destroyed after a failed open.
struct Settings::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::chrono::steady_clock::time_point busy_since;  // for WaitForLock

    ~Db() {
        // Statements are finalized before the connection closes, because sqlite3_close_v2 puts off
        // the real close while any are left. Both calls ignore a null pointer, which covers a Db
        // that was only partly set up.
        for (sqlite3_stmt* s : {get, put, list, clear, remove}) sqlite3_finalize(s);
        // The last connection to close checkpoints the WAL into the database and removes it.
        sqlite3_close_v2(handle);
    }

    // The message belongs to the latest call on this connection, so fetch it before running
    // another statement or dropping the Db.
    std::string Error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    // The persistent flag tells SQLite that the statement will be kept and reused many times.
    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) ==
               SQLITE_OK;
    }

    // Runs one setup statement, waiting out locks of other processes that are opening the
    // same file (changing the journal mode needs the file to itself for a moment). Gives the
    // first column of the first row, if any.
    bool Exec(const char* sql, std::string* answer = nullptr) {
        // SQLite can report a busy file without calling the busy handler, so this loop retries on
        // its own, every 10 ms until the deadline.
        auto deadline = std::chrono::steady_clock::now() + BUSY_TIMEOUT;
        for (;;) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
            if (rc == SQLITE_OK) {
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    if (answer) *answer = ColumnText(stmt, 0);
                    // Cleared after the first row, so later rows are stepped through but do not
                    // overwrite the answer.
                    answer = nullptr;
                }
                sqlite3_finalize(stmt);
            }
            if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
            // With extended result codes on, the low byte holds the primary code:
            // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. Comparing the whole
            // code would miss such variants.
            int primary = rc & 0xff;
            if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
                std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

// Two layers over the file, asked in the order written, base, file. In base a nullopt hides a key
// that the file may still have; written holds only values. Only written is ever saved.
struct Settings::Overlay {
    std::map<std::string, std::optional<Value>, std::less<>> base;
    std::map<std::string, Value, std::less<>> written;
};

namespace {
// Set while the access listener runs on this thread: what it reads is not told again.
thread_local bool t_telling = false;
}  // namespace

Settings::Settings() : problems_(std::make_unique<Problems>()) {}

// A constructor cannot return the result of Open, so a failure shows only in the log and in
// IsOpen().
Settings::Settings(const fs::path& path) : Settings() {
    Open(path);
}

Settings::~Settings() = default;

namespace {

// What a file that is not a sound store of ours answers: SQLite's "not a database" and
// "corrupt", and (for the statements of a file that opened) a table of another shape.
bool IsDamage(int code, bool at_prepare) {
    // The low byte drops the extended detail. A plain SQLITE_ERROR counts as damage only while
    // statements naming the table's columns are compiled, where it points to a table of another
    // shape; elsewhere it may have quite different causes.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ||
           (at_prepare && primary == SQLITE_ERROR);
}

// settings.db.damaged-20260102-030405, or with "-2", "-3", ... when that is taken.
fs::path AsideName(const fs::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path base = path;
    base += std::string(".damaged-") + stamp;
    fs::path name = base;
    std::error_code ec;
    // If exists() itself fails it returns false and the loop ends with that name. A third file set
    // aside within the same second gets "-3".
    for (int n = 2; fs::exists(name, ec); ++n) {
        name = base;
        name += "-" + std::to_string(n);
    }
    return name;
}

}  // namespace

// Has its own mutex, so Tell can run after mutex_ is released. told is indexed by StoreProblem
// (Recovered is 0, CannotSave is 1) and needs another slot if that enum grows. pending keeps
// problems met while no listener was set.
struct Settings::Problems {
    std::mutex mutex;
    ProblemListener listener;
    std::vector<std::pair<StoreProblem, std::string>> pending;
    bool told[2] = {false, false};
};

// Reports a problem once until ForgetTold. The listener is copied under the lock and called after
// it is released, so it may itself use the store or replace the listener. Call this without
// holding mutex_.
void Settings::Tell(StoreProblem problem, const std::string& detail) {
    ProblemListener listener;
    {
        std::lock_guard lock(problems_->mutex);
        bool& told = problems_->told[static_cast<int>(problem)];
        if (told) return;
        // Set even when the problem is only queued, so a failing store adds one pending entry and
        // not one for each write.
        told = true;
        if (!problems_->listener) {
            problems_->pending.emplace_back(problem, detail);
            return;
        }
        listener = problems_->listener;
    }
    listener(problem, detail);
}

void Settings::SetProblemListener(ProblemListener listener) {
    std::vector<std::pair<StoreProblem, std::string>> pending;
    {
        std::lock_guard lock(problems_->mutex);
        problems_->listener = listener;
        // Swapping empties the queue under the lock, so each queued problem is handed over once.
        // An empty listener leaves the queue as it is for a later one.
        if (listener) pending.swap(problems_->pending);
    }
    for (auto& [problem, detail] : pending) listener(problem, detail);
}

void Settings::ForgetTold() {
    std::lock_guard lock(problems_->mutex);
    // Only the flags are cleared; problems still waiting for a listener stay queued.
    problems_->told[0] = problems_->told[1] = false;
}

bool Settings::Open(const fs::path& path, std::string* error) {
    ForgetTold();  // a store opened anew has its own problems
    std::lock_guard lock(mutex_);
    // Must be cleared here, or a write to a store opened this way could move its file aside after
    // an earlier OpenOrRecover.
    recover_damaged_ = false;
    return OpenLocked(path, error, nullptr);
}

bool Settings::OpenOrRecover(const fs::path& path, std::string* error) {
    ForgetTold();
    // Messages are gathered under the lock and told after it, since a listener may call back into
    // the store. Both can be filled: when the damaged file was moved but the new store could not
    // be opened, the player hears of both.
    std::string recovered, failed;
    bool ok = false;
    {
        std::lock_guard lock(mutex_);
        recover_damaged_ = true;
        bool damaged = false;
        std::string reason;
        ok = OpenLocked(path, &reason, &damaged);
        if (!ok && damaged) ok = RecoverLocked(reason, recovered);
        if (!ok && error) *error = reason;
        if (!ok) reason = "cannot open " + path.string() + ": " + reason;
        failed = ok ? std::string() : reason;
    }
    if (!recovered.empty()) Tell(StoreProblem::Recovered, recovered);
    // Nothing will be saved: said now rather than at the first write, which may be far off.
    if (!failed.empty()) Tell(StoreProblem::CannotSave, failed);
    return ok;
}

// Moves the file at path_ and its journals aside, then opens an empty store there. The caller
// holds mutex_. `told` is filled once the file has been moved, even if the new store then fails to
// open; a failed move leaves it empty.
bool Settings::RecoverLocked(const std::string& why, std::string& told) {
    // The connection must be closed first, so that SQLite has let go of the file before it is
    // renamed.
    db_.reset();
    const fs::path aside = AsideName(path_);
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        Log::Error("settings: " + path_.string() + " is damaged (" + why +
                   ") and cannot be moved aside: " + ec.message());
        return false;
    }
    // The journal goes with its database, so the old file can still be read as it was.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path from = path_, to = aside;
        from += suffix;
        to += suffix;
        if (fs::exists(from, ec)) fs::rename(from, to, ec);
    }
    // The -shm file is only an index that SQLite rebuilds from the WAL, so it is not worth
    // keeping, and the new database must not meet the old one's.
    fs::path shm = path_;
    shm += "-shm";
    fs::remove(shm, ec);
    told = path_.string() + " was damaged (" + why + "); it is kept as " + aside.string() +
           " for recovery and a new store is started";
    Log::Error("settings: " + told);
    std::string reason;
    // Passing no `damaged` pointer means that a failure here is final and does not start another
    // recovery.
    return OpenLocked(path_, &reason, nullptr);
}

// Replaces the current connection; the caller holds mutex_. All setup runs on a local Db that
// becomes db_ only at the end, so a failure at any step leaves the store closed and never half
// open. path_ is set even on failure, for messages and for RecoverLocked.
bool Settings::OpenLocked(const fs::path& path, std::string* error, bool* damaged) {
    db_.reset();
    path_ = path;
    if (damaged) *damaged = false;

    auto db = std::make_unique<Db>();
    // True only around statements that name the columns of the settings table. fail() captures it
    // by reference and passes its current value to IsDamage.
    bool at_prepare = false;
    auto fail = [&](const std::string& reason) {
        std::string message = "settings: cannot open " + path.string() + ": " + reason;
        Log::Error(message);
        if (error) *error = reason;
        // The error code has to be read here, while the connection still exists.
        if (damaged && db->handle) *damaged = IsDamage(sqlite3_errcode(db->handle), at_prepare);
        db_.reset();
        return false;
    };

    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // Asked before sqlite3_open_v2, which creates a missing file and would make the answer always
    // false.
    bool is_new = !fs::exists(path, ec);

    // NOMUTEX turns off SQLite's own locking of the connection, so every use of the handle has to
    // happen under mutex_. SQLite can hand back a handle even when the open fails; the Db
    // destructor closes it.
    int rc =
        sqlite3_open_v2(path.c_str(), &db->handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(db->Error());
    sqlite3_extended_result_codes(db->handle, 1);
    // SQLite keeps this pointer. It stays valid when the unique_ptr is moved into db_, because the
    // Db itself does not move.
    sqlite3_busy_handler(db->handle, WaitForLock, &db->busy_since);

    // The first statements only read the file: one that is not a database, or whose table is
    // not ours, fails here before anything in it has changed.
    std::string ours;
    if (!db->Exec("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'",
                  &ours))
        return fail(db->Error());
    // The count arrives as text, "0" for a file without the table. LIMIT 0 makes SQLite check the
    // column names without reading a row.
    if (ours != "0") {
        at_prepare = true;
        if (!db->Exec("SELECT key, type, value FROM settings LIMIT 0")) return fail(db->Error());
        at_prepare = false;
    }
    std::string mode;
    if (!db->Exec("PRAGMA journal_mode = WAL", &mode)) return fail(db->Error());
    if (mode != "wal") {
        Log::Warn("settings: " + path.string() + " cannot use a WAL journal (journal mode '" +
                  mode + "'); using a rollback journal");
        if (!db->Exec("PRAGMA journal_mode = DELETE")) return fail(db->Error());
    }
    // After a checkpoint the WAL file is cut back to 1 MiB instead of staying at its peak.
    if (!db->Exec("PRAGMA synchronous = FULL") ||
        !db->Exec("PRAGMA journal_size_limit = 1048576") || !db->Exec(SCHEMA))
        return fail(db->Error());

    at_prepare = true;
    if (!db->Prepare("SELECT type, value FROM settings WHERE key = ?1", &db->get) ||
        !db->Prepare(
            "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
            " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
            &db->put) ||
        !db->Prepare("SELECT key, type, value FROM settings ORDER BY key", &db->list) ||
        !db->Prepare("DELETE FROM settings", &db->clear) ||
        !db->Prepare("DELETE FROM settings WHERE key = ?1", &db->remove))
        return fail(db->Error());

    // Done after the schema is committed. absolute() is needed because a bare name such as
    // "settings.db" has an empty parent path.
    if (is_new) SyncDirectory(fs::absolute(path, ec).parent_path());
    db_ = std::move(db);
    return true;
}

void Settings::Close() {
    std::lock_guard lock(mutex_);
    db_.reset();
}

bool Settings::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

fs::path Settings::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool Settings::IsStorableKey(std::string_view key) {
    // NUL needs its own test, because U+0000 is valid UTF-8 and would pass the last check.
    return !key.empty() && key.find('\0') == std::string_view::npos && IsValidUtf8(key);
}

// Upserts one row and returns SQLite's raw result, SQLITE_DONE on success, so that Write can look
// for damage in the code. Inside Transaction it joins the open transaction; otherwise it commits
// by itself. key and value are bound without a copy and must outlive the call.
int Settings::Step(std::string_view key, const Value& value) {
    sqlite3_stmt* stmt = db_->put;
    ResetOnExit reset{stmt};
    BindText(stmt, 1, key);
    auto type = static_cast<SettingType>(value.index());
    sqlite3_bind_text(stmt, 2, SettingTypeName(type), -1, SQLITE_STATIC);
    switch (type) {
        case SettingType::Int:
            sqlite3_bind_int(stmt, 3, std::get<0>(value));
            break;
        case SettingType::Float: {
            // A float widens to double exactly, so narrowing it in RowValue gives back the same
            // float.
            float f = std::get<1>(value);
            if (std::isnan(f))
                BindText(stmt, 3, NAN_TEXT);
            else
                sqlite3_bind_double(stmt, 3, f);
            break;
        }
        case SettingType::Text:
            BindText(stmt, 3, std::get<2>(value));
            break;
    }
    return sqlite3_step(stmt);
}

bool Settings::Write(std::string_view key, const Value& value) {
    // Keys are names the game chose; an empty one or one that is not text (a NUL, broken UTF-8)
    // could not be listed, read back or told apart, so none is stored.
    if (!IsStorableKey(key)) {
        Log::Error("settings: a key that is empty, not UTF-8 or has a NUL in it is not stored");
        return false;
    }
    std::vector<std::pair<StoreProblem, std::string>> tell;
    bool ok = false;
    {
        std::lock_guard lock(mutex_);
        const std::string name = "\"" + std::string(key) + "\"";
        // The overlay comes before the check for an open store, so a write during an overlay
        // succeeds even when the store is closed; EndOverlay then reports whether it could be
        // saved.
        if (overlay_) {
            overlay_->written.insert_or_assign(std::string(key), value);
            return true;
        }
        if (!db_) {
            std::string detail = name + " not saved: the store " + path_.string() + " is not open";
            Log::Error("settings: " + detail);
            tell.emplace_back(StoreProblem::CannotSave, detail);
        } else if (int rc = Step(key, value); rc == SQLITE_DONE) {
            ok = true;
        } else {
            // Copied now, because RecoverLocked destroys the connection that holds the message.
            std::string why = db_->Error();
            std::string detail = name + " not saved in " + path_.string() + ": " + why;
            Log::Error("settings: " + detail);
            std::string recovered;
            // Damage met by a write is handled only for stores opened with OpenOrRecover. After a
            // successful recovery the same write is tried once on the new, empty store, and its
            // result decides what Write returns.
            if (recover_damaged_ && IsDamage(rc, false) && RecoverLocked(why, recovered)) {
                tell.emplace_back(StoreProblem::Recovered, recovered);
                ok = Step(key, value) == SQLITE_DONE;
                if (!ok) detail = name + " not saved in " + path_.string() + ": " + db_->Error();
            }
            if (!ok) tell.emplace_back(StoreProblem::CannotSave, detail);
        }
    }
    for (auto& [problem, detail] : tell) Tell(problem, detail);
    return ok;
}

// The outer optional says whether the overlay knows the key, the inner one what it knows. With "a"
// absent in base, the result holds an empty inner optional and the file must not be asked; an
// outer nullopt sends the caller to the file.
std::optional<std::optional<Settings::Value>> Settings::OverlayRead(std::string_view key) const {
    if (!overlay_) return std::nullopt;
    if (auto it = overlay_->written.find(key); it != overlay_->written.end())
        return std::optional<Value>(it->second);
    if (auto it = overlay_->base.find(key); it != overlay_->base.end()) return it->second;
    return std::nullopt;
}

// The flag is per thread, so a listener that reads the store does not call itself again, while
// accesses on other threads are still told. The listener is copied so that it runs without
// listener_mutex_ held.
void Settings::TellAccess(std::string_view key, bool write) const {
    if (t_telling) return;
    AccessListener listener;
    {
        std::lock_guard lock(listener_mutex_);
        listener = listener_;
    }
    if (!listener) return;
    t_telling = true;
    listener(key, write);
    t_telling = false;
}

void Settings::SetAccessListener(AccessListener listener) {
    std::lock_guard lock(listener_mutex_);
    listener_ = std::move(listener);
}

void Settings::BeginOverlay(Base base) {
    auto overlay = std::make_unique<Overlay>();
    // When a key occurs twice in base, the last entry counts. An overlay already in place is
    // replaced, and its unsaved writes are dropped.
    for (auto& [key, value] : base) overlay->base.insert_or_assign(key, std::move(value));
    std::lock_guard lock(mutex_);
    overlay_ = std::move(overlay);
}

bool Settings::InOverlay() const {
    std::lock_guard lock(mutex_);
    return overlay_ != nullptr;
}

// Detaches the overlay first and then commits. The lock is released in between because Transaction
// takes mutex_ itself.
bool Settings::EndOverlay(bool keep, const std::vector<Entry>& also) {
    std::unique_ptr<Overlay> overlay;
    {
        std::lock_guard lock(mutex_);
        overlay = std::move(overlay_);
    }
    std::vector<Entry> writes;
    if (overlay && keep)
        for (auto& [key, value] : overlay->written) writes.push_back(Entry{key, value});
    // `also` is written even when keep is false, and after the kept writes, so on a shared key its
    // value wins.
    writes.insert(writes.end(), also.begin(), also.end());
    if (writes.empty()) return true;
    return Transaction(writes, {}, "the kept writes");
}

bool Settings::Apply(const std::vector<Entry>& writes, const std::vector<std::string>& removes) {
    return Transaction(writes, removes, "a batch of keys");
}

bool Settings::Transaction(const std::vector<Entry>& writes,
                           const std::vector<std::string>& removes, const char* what) {
    // All write keys are checked before anything starts, so one bad key refuses the whole batch.
    // That refusal is logged but not told to the problem listener.
    for (const Entry& e : writes)
        if (!IsStorableKey(e.key)) {
            Log::Error("settings: a key that is empty, not UTF-8 or has a NUL in it is not stored");
            return false;
        }
    std::string failed;
    {
        std::lock_guard lock(mutex_);
        if (!db_) {
            failed = std::string(what) + " not saved: the store " + path_.string() + " is not open";
        } else {
            auto exec = [&](const char* sql) {
                return sqlite3_exec(db_->handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            };
            // IMMEDIATE takes the write lock at the start, so waiting for another process happens
            // here and not halfway through the batch.
            bool ok = exec("BEGIN IMMEDIATE");
            for (size_t i = 0; ok && i < writes.size(); ++i)
                ok = Step(writes[i].key, writes[i].value) == SQLITE_DONE;
            // Removals run after the writes, so a key in both lists ends up removed. Removing an
            // absent key also gives SQLITE_DONE and is no failure.
            for (size_t i = 0; ok && i < removes.size(); ++i) {
                sqlite3_stmt* stmt = db_->remove;
                ResetOnExit reset{stmt};
                BindText(stmt, 1, removes[i]);
                ok = sqlite3_step(stmt) == SQLITE_DONE;
            }
            if (ok) ok = exec("COMMIT");
            if (!ok) {
                // The message is taken before ROLLBACK, which would replace it. ROLLBACK's own
                // result is ignored, as it simply fails when BEGIN did not succeed.
                failed =
                    std::string(what) + " not saved in " + path_.string() + ": " + db_->Error();
                exec("ROLLBACK");
            }
        }
    }
    if (failed.empty()) return true;
    Log::Error("settings: " + failed);
    Tell(StoreProblem::CannotSave, failed);
    return false;
}

std::optional<Settings::Value> Settings::Read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    // An inner nullopt is returned as it is: the overlay says the key is absent, even if the file
    // has it.
    if (auto o = OverlayRead(key)) return *o;
    if (!db_) return std::nullopt;
    sqlite3_stmt* stmt = db_->get;
    ResetOnExit reset{stmt};
    BindText(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return RowValue(stmt, 0, 1);
    // SQLITE_DONE without a row just means that the key is absent; any other code is a failed
    // read, logged and then treated like an absent key.
    if (rc != SQLITE_DONE)
        Log::Error("settings: cannot read \"" + std::string(key) + "\" from " + path_.string() +
                   ": " + db_->Error());
    return std::nullopt;
}

bool Settings::SetInt(std::string_view key, std::int32_t value) {
    // Told before the write, so a listener that reads the key still gets the value it had.
    TellAccess(key, true);
    return Write(key, Value(std::in_place_index<0>, value));
}

bool Settings::SetFloat(std::string_view key, float value) {
    TellAccess(key, true);
    return Write(key, Value(std::in_place_index<1>, value));
}

bool Settings::SetString(std::string_view key, std::string_view value) {
    TellAccess(key, true);
    return Write(key, Value(std::in_place_index<2>, std::string(value)));
}

std::int32_t Settings::GetInt(std::string_view key, std::int32_t fallback) const {
    TellAccess(key, false);
    auto v = Read(key);
    // The index test gives the fallback for a key of another type: a stored float 3.0 is not
    // converted to 3.
    return v && v->index() == 0 ? std::get<0>(*v) : fallback;
}

float Settings::GetFloat(std::string_view key, float fallback) const {
    TellAccess(key, false);
    auto v = Read(key);
    return v && v->index() == 1 ? std::get<1>(*v) : fallback;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    TellAccess(key, false);
    auto v = Read(key);
    return v && v->index() == 2 ? std::get<2>(std::move(*v)) : std::string(fallback);
}

// Looks only for a row and does not decode it, so a key whose value does not match its type counts
// as present here, while Read gives nullopt for it.
bool Settings::HasKey(std::string_view key) const {
    TellAccess(key, false);
    std::lock_guard lock(mutex_);
    if (auto o = OverlayRead(key)) return o->has_value();
    if (!db_) return false;
    sqlite3_stmt* stmt = db_->get;
    ResetOnExit reset{stmt};
    BindText(stmt, 1, key);
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Log::Error("settings: cannot read \"" + std::string(key) + "\" from " + path_.string() +
                   ": " + db_->Error());
    return rc == SQLITE_ROW;
}

std::optional<Settings::Entry> Settings::Find(std::string_view key) const {
    TellAccess(key, false);
    auto v = Read(key);
    if (!v) return std::nullopt;
    return Entry{std::string(key), std::move(*v)};
}

// Not told to the access listener. A read that fails midway still returns the rows gathered so
// far, with `error` saying why; a closed store returns nothing, even during an overlay.
std::vector<Settings::Entry> Settings::List(std::string* error) const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> entries;
    if (error) error->clear();
    if (!db_) {
        if (error) *error = "the store " + path_.string() + " is not open";
        return entries;
    }
    sqlite3_stmt* stmt = db_->list;
    ResetOnExit reset{stmt};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = ColumnText(stmt, 0);
        if (auto v = RowValue(stmt, 1, 2))
            entries.push_back(Entry{std::move(key), std::move(*v)});
        else
            Log::Warn("settings: \"" + key + "\" in " + path_.string() +
                      " has a value that does not match its type; skipped");
    }
    if (rc != SQLITE_DONE) {
        Log::Error("settings: cannot list " + path_.string() + ": " + db_->Error());
        if (error) *error = db_->Error();
    }
    if (overlay_) {
        // Merged from the lowest layer to the highest: with a=1 in the file, "a" absent in base
        // and a=3 written, the result is a=3. std::map compares the keys byte by byte, which keeps
        // the order of the query's ORDER BY.
        std::map<std::string, Value> merged;
        for (Entry& e : entries) merged.insert_or_assign(std::move(e.key), std::move(e.value));
        for (auto& [key, value] : overlay_->base) {
            if (value)
                merged.insert_or_assign(key, *value);
            else
                merged.erase(key);
        }
        for (auto& [key, value] : overlay_->written) merged.insert_or_assign(key, value);
        entries.clear();
        for (auto& [key, value] : merged) entries.push_back(Entry{key, value});
    }
    return entries;
}

// Acts on the file alone; values held by an overlay stay visible to reads.
bool Settings::DeleteAll(int* removed) {
    std::lock_guard lock(mutex_);
    if (removed) *removed = 0;
    if (!db_) {
        Log::Error("settings: cannot remove the keys: the store " + path_.string() +
                   " is not open");
        return false;
    }
    sqlite3_stmt* stmt = db_->clear;
    ResetOnExit reset{stmt};
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        Log::Error("settings: cannot remove the keys of " + path_.string() + ": " + db_->Error());
        return false;
    }
    // Counts the rows of the latest change on this connection, so it is read before the lock is
    // released.
    if (removed) *removed = sqlite3_changes(db_->handle);
    return true;
}

// The statement is used rarely and so is prepared on each call. mutex_ is held for the whole
// check, which makes other users of this store wait.
bool Settings::CheckIntegrity(std::string* report) const {
    std::lock_guard lock(mutex_);
    if (!db_) {
        if (report) *report = "not open";
        return false;
    }
    std::string answer;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_->handle, "PRAGMA integrity_check", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        if (report) *report = db_->Error();
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!answer.empty()) answer += '\n';
        answer += ColumnText(stmt, 0);
    }
    // A check that broke off reports the error in place of the lines gathered so far. The message
    // is read before the statement is finalized.
    if (rc != SQLITE_DONE) answer = db_->Error();
    sqlite3_finalize(stmt);
    if (report) *report = answer;
    return rc == SQLITE_DONE && answer == "ok";
}

std::string Settings::FormatValue(const Value& value) {
    switch (value.index()) {
        case 0:
            return std::to_string(std::get<0>(value));
        case 1: {
            char buf[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // float, so 0.1f gives "0.1". It adds no terminating NUL, hence the string built up to
            // `end`.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<1>(value));
            return ec == std::errc() ? std::string(buf, end) : std::string("?");
        }
        default:
            return std::get<2>(value);
    }
}

// App() builds the same path on its own, so a change of file name has to be made in both places.
fs::path Settings::AppPath() {
    return Paths::DataDir() / "settings.db";
}

// Hands out the same object each time and opens it again in place, so references kept by callers
// stay valid. The static mutex keeps two threads from opening it at once; the file's existence is
// checked on each call while the store is open.
Settings& Settings::App() {
    static Settings app;
    static std::mutex mutex;
    static fs::path opened_in;  // the data folder of the last Open, even a failed one
    static fs::path file;
    std::lock_guard lock(mutex);
    const fs::path& dir = Paths::DataDir();
    std::error_code ec;
    // A file deleted under a running app (a removed data folder) would take every later write
    // with it: open a new one instead. A failed open is not retried until the folder changes.
    if (opened_in != dir || (app.IsOpen() && !fs::exists(file, ec))) {
        // Recorded before the attempt, so a failed open is remembered too: the next call finds the
        // same folder and a closed store, and returns without trying again.
        opened_in = dir;
        file = dir / "settings.db";
        app.OpenOrRecover(file);
    }
    return app;
}

}  // namespace platform
