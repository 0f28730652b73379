#pragma once

#include <QString>

#include <optional>

namespace pelmar {

// Persistent text-by-text store of user state (profiles, macros, language,
// grants). One SQLite database file in the data folder; every write is its own
// durable transaction, so a value that setItem() accepted survives a crash or
// kill right after the call returns.
//
// A database that cannot be opened or fails its integrity check is moved aside
// as "<name>.corrupt-<timestamp>" (with its journal files) and a fresh one is
// started, so the program keeps running and the damaged data stays on disk for
// recovery. A database locked by another process is waited for briefly
// (busyTimeoutMs) before the operation fails with lastError().
//
// Not thread-safe: use it from the thread that created it.
class KeyValueStore
{
public:
    static constexpr int busyTimeoutMs = 2000;
    static constexpr const char *fileName = "pelmar.db";

    // Opens (creating when needed) the store in `directory`; an empty
    // directory means dataDirectory().
    explicit KeyValueStore(const QString &directory = {});
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    std::optional<QString> getItem(const QString &key) const;
    bool setItem(const QString &key, const QString &value);
    bool removeItem(const QString &key);

    bool isOpen() const { return m_open; }
    QString filePath() const { return m_filePath; }
    // The backup made when the file was found damaged at open, or empty.
    QString quarantinedPath() const { return m_quarantinedPath; }
    QString lastError() const { return m_lastError; }

private:
    bool openDatabase();
    bool checkIntegrity();
    void quarantine();
    bool exec(const QString &sql);

    QString m_connectionName;
    QString m_filePath;
    QString m_quarantinedPath;
    mutable QString m_lastError;
    bool m_open = false;
};

} // namespace pelmar
