#pragma once

#include "storage/StoreChangeFeed.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar {

// Persistent text-by-text store of user state (profiles, macros, language,
// grants). One SQLite database file in the data folder; every write is its own
// durable transaction, so a value that setItem() accepted survives a crash or
// kill right after the call returns.
//
// A database that cannot be opened, fails its integrity check, or whose
// "items" table has another shape (other columns, a view) is moved aside as
// "<name>.corrupt-<timestamp>" (with its journal files) and a fresh one is
// started, so the program keeps running and the damaged data stays on disk for
// recovery. A database locked by another process is waited for briefly
// (busyTimeoutMs) before the operation fails with lastError(). A path that
// cannot be opened and is no file (a dangling symlink) is left alone: the store
// then stays closed and every write fails.
//
// Several processes (the window and pelmarctl) may use the same file at once:
// a read-modify-write goes through update(), one transaction on the value as
// it is stored at that moment. Every write also appends its key to a change
// log in the same transaction, and changes() announces the writes of every
// process, so that what a view shows can follow the store.
//
// Not thread-safe: use it from the thread that created it.
class KeyValueStore
{
public:
    static constexpr int busyTimeoutMs = 2000;
    static constexpr const char *fileName = "pelmar.db";
    // Beside the store: written after each committed write, so that every
    // program with the store open hears of it (StoreChangeFeed).
    static constexpr const char *notificationSuffix = "-changed";

    // Opens (creating when needed) the store in `directory`; an empty
    // directory means dataDirectory().
    explicit KeyValueStore(const QString &directory = {});
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    std::optional<QString> getItem(const QString &key) const;
    // False (with lastError()) when the value was not stored.
    [[nodiscard]] bool setItem(const QString &key, const QString &value);
    [[nodiscard]] bool removeItem(const QString &key);

    // What a change does to an entry: nothing (the default), store a value,
    // or remove the entry.
    struct Edit
    {
        Edit() = default;
        Edit(std::nullopt_t) {}
        Edit(std::optional<QString> newValue) : value(std::move(newValue)) {}
        Edit(QString newValue) : value(std::move(newValue)) {}
        static Edit removal()
        {
            Edit edit;
            edit.remove = true;
            return edit;
        }

        std::optional<QString> value;
        bool remove = false;
    };
    // Given the value stored under a key right now (nothing when absent),
    // gives the value to store instead, the removal of the entry, or nothing
    // to leave the entry as it is.
    using Change = std::function<Edit(const std::optional<QString> &current)>;
    // Reads the key, applies `change` and writes its result in one write
    // transaction (BEGIN IMMEDIATE), so that no other process writes between
    // the read and the write. False (with lastError()) when the transaction
    // failed; nothing is then changed. `change` may run once or not at all.
    [[nodiscard]] bool update(const QString &key, const Change &change);

    // Announces every write to this file, by any process, on this thread.
    StoreChangeFeed &changes() { return *m_changes; }

    // The keys written after change log entry `after` and the newest entry
    // (see StoreChangeFeed::Reader); `after` below 0 asks for the newest
    // entry alone.
    std::optional<StoreChangeFeed::Changes> changesSince(qint64 after) const;
    // Every key stored now.
    QStringList keys() const;
    // How many entries the change log keeps; a reader further behind hears
    // that anything may have changed.
    static constexpr int changeLogLength = 512;

    bool isOpen() const { return m_open; }
    QString filePath() const { return m_filePath; }
    // The backup made when the file was found damaged at open, or empty.
    QString quarantinedPath() const { return m_quarantinedPath; }
    QString lastError() const { return m_lastError; }

private:
    bool openDatabase();
    bool checkIntegrity();
    bool checkShape();
    std::optional<QString> readValue(const QString &key, bool *ok) const;
    bool writeValue(const QString &key, const QString &value);
    bool deleteValue(const QString &key);
    bool logChange(const QString &key);
    // Runs `write` (which changes `key`) in one write transaction together
    // with its change log entry.
    bool writeTransaction(const QString &key, const std::function<bool(bool *wrote)> &write);
    void startChangeFeed();
    void quarantine();
    bool exec(const QString &sql);

    QString m_connectionName;
    QString m_filePath;
    QString m_quarantinedPath;
    mutable QString m_lastError;
    bool m_open = false;
    std::unique_ptr<StoreChangeFeed> m_changes;
};

} // namespace pelmar
