// The stored settings: the player's persistent key-value store of 32-bit integers, 32-bit floats
// and UTF-8 texts (storage/PrefKeys.h names every key the game uses).
//
// One SQLite database file in the player's data folder ("settings.db"), one table
// `settings(key TEXT PRIMARY KEY, type, value)`. The design:
//
// - Every Set* is one autocommit transaction that touches only its own row (an upsert by key),
//   so it is durable when the call returns true, and two running copies of the game never
//   overwrite each other's keys: the last writer of a key wins, the other keys are untouched.
//   Writers wait for each other (up to 5 s, polling often enough that a steady writer in
//   another process cannot starve this one) instead of failing.
// - Durability: WAL journal with synchronous=FULL. The WAL file is fsynced at every commit, so
//   an acknowledged write survives a crash, kill -9 or a power cut, and a torn commit is simply
//   not replayed (the file is never corrupt). A rollback journal with synchronous=FULL gives the
//   same guarantees but needs two to three fsyncs per commit instead of one: measured here at
//   about 0.7 ms against 0.2-0.35 ms per write, and 10 us against 4 us per read, since a WAL
//   reader takes no lock on the database file. (WAL with synchronous=NORMAL, 0.02 ms, may lose
//   the last writes on a power cut, so it is not an option.) WAL's limits (all processes on one
//   machine, no network file system) fit a player's data folder; where the file system cannot
//   do WAL the store logs a warning and uses the rollback journal, still with synchronous=FULL.
// - No cache: every Get* reads the database (one indexed lookup, about 5 us). A cache would have
//   to be revalidated on every read to see another process's writes, and the check that does
//   that (PRAGMA data_version, 4 us) costs as much as the lookup; the game reads a handful of
//   keys per scene.
// - Reading a key stored with another type returns the default, as the engine store the game
//   was written for does. HasKey() is true whatever the stored type.
//
// Failures (cannot open, not a database, disk full, a lock held for too long) are written to the
// log and reported by the return values: a read gives its default, a write returns false. Nothing
// here throws. Values are never logged (one of them is the install cookie).
//
// The app's store (App()) also looks after the player: a file found damaged (not a database,
// corrupt, not this store's table) when it opens or when a write meets the damage is moved
// aside, kept beside it for recovery ("settings.db.damaged-YYYYMMDD-HHMMSS", its WAL with it),
// and a new store is started; and a store that cannot be opened, or a write that fails for any
// other reason (a read-only or full data folder), means progress is not kept. Each is told once
// to the problem listener, which the app uses to tell the player. Explicit Open() leaves a
// damaged file as it is (escape-tool looks at stores without repairing them).
//
// Playing frames again (Replay.h) needs the store as it was: an overlay then holds the writes of
// the frames played again in memory, over the values the keys had when those frames were first
// played, and is committed in one transaction or dropped at its end; an access listener tells
// whoever keeps such values which keys are read and written. Apply() writes and removes several
// keys in one transaction.
//
// All operations are safe to call from any thread; game code calls them on the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class SettingType { Int, Float, Text };

// "int", "float", "text": the names stored in the type column and used by escape-tool.
const char* SettingTypeName(SettingType type);
std::optional<SettingType> ParseSettingType(std::string_view name);

// What the player should hear about the app's store.
enum class StoreProblem {
    Recovered,   // the file was damaged: moved aside, a new store started
    CannotSave,  // a write failed: progress from here on is not kept
};

class Settings {
public:
    // Called at most once per problem and opened store, outside the store's lock, on the thread
    // that met the problem; `detail` is what the log says.
    using ProblemListener = std::function<void(StoreProblem, const std::string& detail)>;

    // Alternatives in the order of SettingType.
    using Value = std::variant<std::int32_t, float, std::string>;

    struct Entry {
        std::string key;
        Value value;
        SettingType Type() const { return static_cast<SettingType>(value.index()); }
    };

    // A closed store: every read gives its default and every write fails until Open() succeeds.
    Settings();
    // Opens `path` (see Open); check IsOpen() for the outcome.
    explicit Settings(const std::filesystem::path& path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens or creates the database at `path` (creating missing parent folders) and closes the
    // one open before. On failure logs the reason, fills `error` and leaves the store closed.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    // Open() that moves a damaged file aside and starts a new store in its place (see above);
    // later writes that meet damage do the same once more and retry.
    bool OpenOrRecover(const std::filesystem::path& path, std::string* error = nullptr);
    // Problems met before the listener is set are handed to it at once.
    void SetProblemListener(ProblemListener listener);
    void Close();
    bool IsOpen() const;
    // The path given to the last Open() (empty before any).
    std::filesystem::path Path() const;

    // Writes return true once the value is committed to disk.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    // `fallback` when the key is absent, holds another type, or the store cannot be read.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view key) const;

    // For escape-tool: one key with its type and value, and every key in byte order of the
    // UTF-8 keys (a stable order).
    std::optional<Entry> Find(std::string_view key) const;
    // `error` (when given) receives why the listing stopped short (logged too); it is left
    // empty when every key was read. Rows whose value does not match their type are skipped
    // with a warning.
    std::vector<Entry> List(std::string* error = nullptr) const;
    // Removes every key in one transaction (escape-tool's `reset`; the game deletes nothing).
    // `removed` receives the number of keys removed.
    bool DeleteAll(int* removed = nullptr);

    // Writes `writes` and removes `removes` in one transaction: all of them or, on a failure
    // (logged, told as a write failure), none. Always on the file, past an overlay, and not told
    // to the access listener: for code that keeps its own records in the store.
    bool Apply(const std::vector<Entry>& writes, const std::vector<std::string>& removes = {});

    // Told of every read (write = false) and write (true) of a key by the Get, Has, Find and Set
    // operations, before it happens, on the calling thread and outside the store's lock; what
    // the listener itself reads is not told again. One listener; empty removes it.
    using AccessListener = std::function<void(std::string_view key, bool write)>;
    void SetAccessListener(AccessListener listener);

    // From here on Set* keep their values in memory, and reads see them first, then `base` (the
    // value a key is to read as, nullopt: absent), then the file. EndOverlay commits what was
    // written in one transaction (keep), together with `also`, or drops it; false when the
    // commit failed (logged).
    using Base = std::vector<std::pair<std::string, std::optional<Value>>>;
    void BeginOverlay(Base base);
    bool EndOverlay(bool keep, const std::vector<Entry>& also = {});
    bool InOverlay() const;

    // Runs SQLite's integrity check; true when it answers "ok". `report` receives its answer.
    bool CheckIntegrity(std::string* report = nullptr) const;

    // Text form of a value: decimal integers, the shortest text that reads back as the same
    // float, texts as they are.
    static std::string FormatValue(const Value& value);
    // A key the store takes: not empty, well-formed UTF-8, no NUL.
    static bool IsStorableKey(std::string_view key);

    // The app's store, DataDir()/settings.db, opened on first use and reopened when the data
    // folder has changed since (the app sets it once at start; tests set their own) or the
    // file has been deleted.
    static Settings& App();
    static std::filesystem::path AppPath();

private:
    struct Db;
    struct Problems;

    bool OpenLocked(const std::filesystem::path& path, std::string* error, bool* damaged);
    bool RecoverLocked(const std::string& why, std::string& told);
    void Tell(StoreProblem problem, const std::string& detail);
    void ForgetTold();
    struct Overlay;

    bool Write(std::string_view key, const Value& value);
    int Step(std::string_view key, const Value& value);  // the upsert; db_ must be open
    std::optional<Value> Read(std::string_view key) const;
    // The overlay's answer for `key`: nullopt when it has none; else the value or absence.
    std::optional<std::optional<Value>> OverlayRead(std::string_view key) const;
    void TellAccess(std::string_view key, bool write) const;
    bool Transaction(const std::vector<Entry>& writes, const std::vector<std::string>& removes,
                     const char* what);

    mutable std::mutex mutex_;
    std::unique_ptr<Db> db_;
    std::filesystem::path path_;
    bool recover_damaged_ = false;
    std::unique_ptr<Problems> problems_;
    std::unique_ptr<Overlay> overlay_;  // guarded by mutex_
    mutable std::mutex listener_mutex_;
    AccessListener listener_;
};

}  // namespace platform
