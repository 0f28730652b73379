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
QAtomicInteger<quint64> s_connectionCounter;

QString describe(const QSqlError &error)
{
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}
} // namespace

KeyValueStore::KeyValueStore(const QString &directory)
    : m_connectionName(QStringLiteral("pelmar-kv-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
{
    const QString dir = directory.isEmpty() ? dataDirectory() : directory;
    QDir().mkpath(dir);
    m_filePath = QDir(dir).filePath(QLatin1String(fileName));

    if (openDatabase() && checkIntegrity()) {
        m_open = true;
        return;
    }
    qCWarning(lcStorage).noquote() << "storage" << m_filePath << "is unusable:" << m_lastError
                                   << "- keeping it aside and starting a fresh store";
    quarantine();
    m_open = openDatabase() && checkIntegrity();
    if (!m_open)
        qCWarning(lcStorage).noquote() << "cannot create a fresh store:" << m_lastError;
}

KeyValueStore::~KeyValueStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool KeyValueStore::openDatabase()
{
    {
        QSqlDatabase old = QSqlDatabase::database(m_connectionName, false);
        if (old.isValid())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!db.open()) {
        m_lastError = describe(db.lastError());
        return false;
    }
    // WAL with FULL sync makes each committed transaction durable on return
    // while letting readers in other processes proceed.
    return exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=FULL"))
           && exec(QStringLiteral("CREATE TABLE IF NOT EXISTS items (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"));
}

bool KeyValueStore::checkIntegrity()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        m_lastError = describe(query.lastError());
        return false;
    }
    const QString result = query.value(0).toString();
    if (result != QLatin1String("ok")) {
        m_lastError = QStringLiteral("integrity check failed: ") + result;
        return false;
    }
    return true;
}

void KeyValueStore::quarantine()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);

    if (!QFile::exists(m_filePath))
        return;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString backup = m_filePath + QStringLiteral(".corrupt-") + stamp;
    if (QFile::rename(m_filePath, backup)) {
        m_quarantinedPath = backup;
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
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT value FROM items WHERE key = ?"));
    query.addBindValue(key);
    if (!query.exec()) {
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
