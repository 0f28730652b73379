/*
 * Keeps text values by key in an SQLite file that several processes may use at once. Construction
 * opens the file, creates its tables and checks them; a file that fails is moved aside and a
 * second opening is tried. Each change of a value runs in one transaction helper, which logs the
 * key in a second table and notifies the change feed after the commit. The feed reads that log by
 * sequence number to find the keys written since its last position. Failures leave their text in a
 * shared last-error member, and reads and writes are refused while the store is not open.
 */
#include "storage/KeyValueStore.h"

#include "common/DataPaths.h"
#include "common/Logging.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace pelmar {

namespace {
// Gives each instance its own connection name. Qt registers connections by name for the whole
// process, so a repeated name would replace another instance's connection. Relaxed order is
// enough, as only uniqueness counts.
QAtomicInteger<quint64> s_connectionCounter;

// The fallback also serves a query that ran without error but gave no row, where the error text is
// empty.
QString describe(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// The tables a store file holds and the columns each must have, in order.
struct TableShape
{
    const char *name;
    QStringList columns;
};
const TableShape itemsShape{"items", {QStringLiteral("key"), QStringLiteral("value")}};
// One row per write, so that every program using the file can tell which
// keys another one wrote (StoreChangeFeed).
const TableShape changesShape{"item_changes", {QStringLiteral("seq"), QStringLiteral("key")}};
} // namespace

KeyValueStore::KeyValueStore(const QString &directory)
    : m_connectionName(QStringLiteral("pelmar-kv-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
{
    const QString dir = directory.isEmpty() ? dataDirectory() : directory;
    QDir().mkpath(dir);
    m_filePath = QDir(dir).filePath(QLatin1String(fileName));

    // Stops at the first failure: the checks need the connection that openDatabase() makes, and
    // the first error is still in m_lastError for the warning below.
    if (openDatabase() && checkIntegrity() && checkShape()) {
        m_open = true;
    } else {
        qCWarning(lcStorage).noquote() << "storage" << m_filePath << "is unusable:" << m_lastError
                                       << "- keeping it aside and starting a fresh store";
        quarantine();
        // If the old file could not be moved aside, this opens and checks the same file again, and
        // m_open is true only if it passes this time.
        m_open = openDatabase() && checkIntegrity() && checkShape();
        if (!m_open)
            qCWarning(lcStorage).noquote() << "cannot create a fresh store:" << m_lastError;
    }
    startChangeFeed();
}

// Runs even when the store did not open; changesSince() then gives nothing and the feed starts at
// 0. It has to run before the first write, because writeTransaction() uses m_changes.
void KeyValueStore::startChangeFeed()
{
    // A negative position asks only for the newest sequence number, so the feed starts at the
    // present end of the log.
    const std::optional<StoreChangeFeed::Changes> start = changesSince(-1);
    // Both callbacks hold `this`, so the store must stay at its address for as long as the feed
    // exists.
    m_changes = std::make_unique<StoreChangeFeed>(
        m_filePath + QLatin1String(notificationSuffix), start ? start->newest : 0,
        [this](qint64 after) { return changesSince(after); }, [this] { return keys(); });
}

KeyValueStore::~KeyValueStore()
{
    {
        // The handle has a block of its own so that it is gone before removeDatabase(), which
        // warns about a connection still in use. The false argument keeps database() from opening
        // the file just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool KeyValueStore::openDatabase()
{
    {
        // On the first call there is no connection of this name yet and isValid() is false.
        // Dropping any old one makes the function repeatable, which the constructor's second
        // attempt needs.
        QSqlDatabase old = QSqlDatabase::database(m_connectionName, false);
        if (old.isValid())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_filePath);
    // Has to come before open(), as connection options take effect only when the connection is
    // opened.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        m_lastError = describe(db.lastError());
        return false;
    }
    // WAL with FULL sync makes each committed transaction durable on return
    // while letting readers in other processes proceed.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=FULL"))
           && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS items (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"))
           && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS item_changes "
                                  "(seq INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT NULL)"));
}

bool KeyValueStore::checkIntegrity()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        m_lastError = describe(query.lastError());
        return false;
    }
    // A sound file gives the single row "ok"; otherwise the rows describe problems, and the first
    // one goes into the error text.
    const QString result = query.value(0).toString();
    if (result != QLatin1String("ok")) {
        m_lastError = QStringLiteral("integrity check failed: ") + result;
        return false;
    }
    return true;
}

bool KeyValueStore::checkShape()
{
    // CREATE TABLE IF NOT EXISTS passes over a view of that name or a table
    // of other columns; writes to either fail, so such a file is as good as
    // damaged.
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    for (const TableShape &shape : {itemsShape, changesShape}) {
        const QString name = QLatin1String(shape.name);
        QSqlQuery kind(db);
        kind.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"));
        kind.addBindValue(name);
        if (!kind.exec() || !kind.next()) {
            m_lastError = describe(kind.lastError());
            return false;
        }
        if (kind.value(0).toString() != QLatin1String("table")) {
            m_lastError = QStringLiteral("\"%1\" is a %2, not a table").arg(name, kind.value(0).toString());
            return false;
        }
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name))) {
            m_lastError = describe(columns.lastError());
            return false;
        }
        QStringList names;
        while (columns.next())
            names.append(columns.value(1).toString());
        // Number and order count too: an items table with key, value and a third column is
        // refused.
        if (names != shape.columns) {
            m_lastError = QStringLiteral("table \"%1\" has the columns (%2), not (%3)")
                              .arg(name, names.join(u','), shape.columns.join(QStringLiteral(", ")));
            return false;
        }
    }
    return true;
}

void KeyValueStore::quarantine()
{
    {
        // The connection is closed before the rename because Windows does not normally let an open
        // database file be renamed.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);

    // With no file at this path, for example when the directory could not be created, there is
    // nothing to keep.
    if (!QFile::exists(m_filePath))
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString backup = m_filePath + QStringLiteral(".corrupt-") + stamp;
    if (QFile::rename(m_filePath, backup)) {
        m_quarantinedPath = backup;
        // The -wal file can hold commits that have not reached the main file, and SQLite finds it
        // by the main file's name plus the suffix. Moving it along keeps the backup complete and
        // the old log away from the fresh store.
        for (const char *suffix : {"-wal", "-shm"}) {
            const QString side = m_filePath + QLatin1String(suffix);
            if (QFile::exists(side))
                QFile::rename(side, backup + QLatin1String(suffix));
        }
        qCWarning(lcStorage).noquote() << "damaged storage kept as" << backup;
    } else {
        qCWarning(lcStorage).noquote() << "cannot move damaged storage" << m_filePath << "aside";
    }
}

bool KeyValueStore::exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(sql)) {
        m_lastError = describe(query.lastError());
        return false;
    }
    return true;
}

std::optional<QString> KeyValueStore::getItem(const QString &key) const
{
    if (!m_open) {
        m_lastError = QStringLiteral("storage is not open");
        return std::nullopt;
    }
    bool ok = false;
    // `ok` is dropped, so the caller sees a failed read and a missing key alike. A missing key
    // does not reset m_lastError, which may still hold an older failure.
    return readValue(key, &ok);
}

// `ok` separates a failed query from a key without a row, since both return nothing. update()
// relies on it: a read error taken for a missing entry would let the change overwrite a value it
// never saw.
std::optional<QString> KeyValueStore::readValue(const QString &key, bool *ok) const
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT value FROM items WHERE key = ?"));
    query.addBindValue(key);
    *ok = query.exec();
    if (!*ok) {
        m_lastError = describe(query.lastError());
        qCWarning(lcStorage).noquote() << "cannot read" << key << ":" << m_lastError;
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

bool KeyValueStore::setItem(const QString &key, const QString &value)
{
    if (!m_open) {
        m_lastError = QStringLiteral("storage is not open");
        return false;
    }
    // `wrote` is set without comparing values, so storing the same text again is still logged and
    // notified, unlike in update().
    return writeTransaction(key, [&](bool *wrote) {
        *wrote = true;
        return writeValue(key, value);
    });
}

// `change` runs while the write lock is held, so other writers wait for it. It must not write to
// this store itself, because a nested BEGIN fails.
bool KeyValueStore::update(const QString &key, const Change &change)
{
    if (!m_open) {
        m_lastError = QStringLiteral("storage is not open");
        return false;
    }
    return writeTransaction(key, [&](bool *wrote) {
        bool ok = false;
        const std::optional<QString> current = readValue(key, &ok);
        if (!ok)
            return false;
        const Edit next = change(current);
        // Removing a missing entry or storing an equal value passes both branches. The transaction
        // then commits with `wrote` false, so there is no log row and no notification.
        if (next.remove && current) {
            *wrote = true;
            return deleteValue(key);
        }
        if (next.value && next.value != current) {
            *wrote = true;
            return writeValue(key, *next.value);
        }
        return true;
    });
}

bool KeyValueStore::writeTransaction(const QString &key, const std::function<bool(bool *wrote)> &write)
{
    // IMMEDIATE takes the write lock before a read, so the value read is the
    // one the write replaces (waiting busyTimeoutMs for another writer).
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        qCWarning(lcStorage).noquote() << "cannot start a change of" << key << ":" << m_lastError;
        return false;
    }
    bool wrote = false;
    // The log row shares the transaction with the value, so readers see both or neither. The
    // notification waits for the commit, since a reader woken earlier would not find the new rows.
    if (write(&wrote) && (!wrote || logChange(key)) && exec(QStringLiteral("COMMIT"))) {
        if (wrote)
            m_changes->notify();
        return true;
    }
    // A failing ROLLBACK would put its own text into m_lastError, so the first error is saved and
    // put back. The rollback is needed even after a failed COMMIT, which can leave the transaction
    // open and block the next BEGIN.
    const QString error = m_lastError;
    exec(QStringLiteral("ROLLBACK"));
    m_lastError = error;
    qCWarning(lcStorage).noquote() << "change of" << key << "not stored:" << m_lastError;
    return false;
}

bool KeyValueStore::logChange(const QString &key)
{
    QSqlQuery insert(QSqlDatabase::database(m_connectionName, false));
    insert.prepare(QStringLiteral("INSERT INTO item_changes (key) VALUES (?)"));
    insert.addBindValue(key);
    if (!insert.exec()) {
        m_lastError = describe(insert.lastError());
        return false;
    }
    QSqlQuery prune(QSqlDatabase::database(m_connectionName, false));
    prune.prepare(QStringLiteral("DELETE FROM item_changes WHERE seq <= ?"));
    // Keeps the newest changeLogLength rows. If that were 100, inserting row 250 would delete up
    // to 150 and leave 151 to 250. A failure here undoes the value's write as well.
    prune.addBindValue(insert.lastInsertId().toLongLong() - changeLogLength);
    if (!prune.exec()) {
        m_lastError = describe(prune.lastError());
        return false;
    }
    return true;
}

// Gives nothing when the log cannot continue from `after`. With rows 5 to 9 present, 4 gives all
// five keys, 9 gives an empty list, 3 gives nothing because row 4 is gone, and 12 gives nothing
// because the log ends before it.
std::optional<StoreChangeFeed::Changes> KeyValueStore::changesSince(qint64 after) const
{
    if (!m_open)
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // One read transaction, so that the range and the rows agree.
    QSqlQuery range(db);
    // `range` stays on its row until the function returns. SQLite keeps a read transaction open
    // while a statement is unfinished, so the second query sees the same state.
    if (!range.exec(QStringLiteral("SELECT min(seq), max(seq) FROM item_changes")) || !range.next())
        return std::nullopt;
    // On an empty log, min and max still give one row, holding nulls; both ends become 0.
    const qint64 oldest = range.value(0).isNull() ? 0 : range.value(0).toLongLong();
    const qint64 newest = range.value(1).isNull() ? 0 : range.value(1).toLongLong();
    StoreChangeFeed::Changes changes{{}, newest};
    if (after < 0)
        return changes;
    // Entries pruned past the reader, or a file started afresh meanwhile.
    if (newest < after || (newest > after && oldest > after + 1))
        return std::nullopt;
    QSqlQuery rows(db);
    // The upper bound keeps the keys in step with the `newest` handed back. A key written twice
    // appears twice, in the order of the writes.
    rows.prepare(QStringLiteral("SELECT key FROM item_changes WHERE seq > ? AND seq <= ? ORDER BY seq"));
    rows.addBindValue(after);
    rows.addBindValue(newest);
    if (!rows.exec())
        return std::nullopt;
    while (rows.next())
        changes.keys.append(rows.value(0).toString());
    return changes;
}

// An empty list can also mean a closed store or a failed query; neither sets m_lastError here.
QStringList KeyValueStore::keys() const
{
    QStringList keys;
    if (!m_open)
        return keys;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(QStringLiteral("SELECT key FROM items ORDER BY key"))) {
        while (query.next())
            keys.append(query.value(0).toString());
    }
    return keys;
}

// Meant to run inside writeTransaction(), as setItem() and update() do. Called alone, it would
// commit at once with no log row and no notification.
bool KeyValueStore::writeValue(const QString &key, const QString &value)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("INSERT INTO items (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
    query.addBindValue(key);
    query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = describe(query.lastError());
        qCWarning(lcStorage).noquote() << "cannot write" << key << ":" << m_lastError;
        return false;
    }
    return true;
}

bool KeyValueStore::removeItem(const QString &key)
{
    if (!m_open) {
        m_lastError = QStringLiteral("storage is not open");
        return false;
    }
    // Removing a key that has no row succeeds too and is still logged, as a DELETE that matches
    // nothing is no error.
    return writeTransaction(key, [&](bool *wrote) {
        *wrote = true;
        return deleteValue(key);
    });
}

// Like writeValue(), leaves the log row and the commit to writeTransaction().
bool KeyValueStore::deleteValue(const QString &key)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM items WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec()) {
        m_lastError = describe(query.lastError());
        qCWarning(lcStorage).noquote() << "cannot remove" << key << ":" << m_lastError;
        return false;
    }
    return true;
}

} // namespace pelmar
