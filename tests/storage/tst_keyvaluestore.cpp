/*
 * Checks that a key/value store keeps what it is given, survives reopening and a killed writer,
 * sets unusable files aside, honours locks and announces changes. Every case works on its own
 * temporary directory and inspects the store through its public calls, often with a second
 * connection, a second store object or a child process on the same file. Tests with a _data slot
 * run once for each row. Change announcements arrive through the event loop, so those checks poll
 * with the QTRY macros instead of comparing right after a write.
 */
#include "storage/KeyValueStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using pelmar::KeyValueStore;
using pelmar::StoreChangeFeed;

// Test rows carry their cells as QVariant, so QTest::addColumn and QFETCH accept this optional
// type only once it is declared as a metatype.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestKeyValueStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test: it calls it first, then runs the slot
    // of the same name once per row added there. Renaming one of a pair means renaming the other.
    void roundTripsValuesInOneRun_data();
    void roundTripsValuesInOneRun();
    void missingAndRemovedKeysReadAsAbsent();
    void valuesSurviveReopen();
    void valuesSurviveKillRightAfterWrite();
    void corruptFileIsKeptAsideAndStoreStartsFresh();
    void lockedDatabaseFailsWithClearError();
    void defaultDirectoryFollowsEnvironment();
    void wrongShapeIsKeptAside_data();
    void wrongShapeIsKeptAside();
    void danglingSymlinkFailsEveryWrite();
    void updateChangesTheValueStoredNow_data();
    void updateChangesTheValueStoredNow();
    void updateHoldsTheWriteLockFromReadToWrite();
    void changeFeedAnnouncesEveryWriter_data();
    void changeFeedAnnouncesEveryWriter();
    void aReaderFarBehindHearsEveryKey();
};

namespace {

// A second connection to the store's file, as another process would have.
struct OtherConnection
{
    explicit OtherConnection(const QString &path)
    {
        // Qt keeps connections in a global list by name, and adding a name again replaces the
        // earlier connection. As the name here is fixed, only one OtherConnection may live at a
        // time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A failed open is not reported here; it shows up as exec() returning false.
        db.open();
    }
    ~OtherConnection()
    {
        // The false argument fetches the connection without opening it again. The temporary handle
        // is gone by the end of this statement, as Qt requires that no handle is in use when
        // removeDatabase() runs.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(name, false));
        return query.exec(sql);
    }
    // The in-class initializer runs before the constructor body, so the name is ready when
    // addDatabase() uses it.
    const QString name = QStringLiteral("other-process");
};

} // namespace

void TestKeyValueStore::wrongShapeIsKeptAside_data()
{
    QTest::addColumn<QStringList>("schema");
    // The view offers the expected column names, key and value, so a check of names alone would
    // accept it; only the kind of object is wrong.
    QTest::newRow("items is a view") << QStringList{QStringLiteral("CREATE TABLE t (key TEXT, value TEXT)"),
                                                    QStringLiteral("CREATE VIEW items AS SELECT key, value FROM t")};
    QTest::newRow("other columns") << QStringList{QStringLiteral("CREATE TABLE items (k TEXT, v TEXT)")};
    QTest::newRow("an extra column")
        << QStringList{QStringLiteral("CREATE TABLE items (key TEXT PRIMARY KEY, value TEXT, extra INTEGER)")};
    // Both names are present but in the opposite order, so comparing them as an unordered set
    // would miss this row.
    QTest::newRow("columns swapped") << QStringList{QStringLiteral("CREATE TABLE items (value TEXT, key TEXT)")};
    // Here items itself is a proper table and only the change log is wrong, so this row fails if
    // the check stops after items.
    QTest::newRow("the change log is a view")
        << QStringList{QStringLiteral("CREATE TABLE items (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"),
                       QStringLiteral("CREATE VIEW item_changes AS SELECT key AS seq, value AS key FROM items")};
    // No items table exists in this row; the log table alone must be enough to have the file set
    // aside.
    QTest::newRow("the change log has other columns")
        << QStringList{QStringLiteral("CREATE TABLE item_changes (id INTEGER PRIMARY KEY, name TEXT)")};
}

void TestKeyValueStore::wrongShapeIsKeptAside()
{
    QFETCH(QStringList, schema);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QLatin1String(KeyValueStore::fileName));
    {
        // The block ends the other connection before the store opens, so the foreign schema is
        // complete on disk and nothing else holds the file when it is moved.
        OtherConnection other(path);
        for (const QString &statement : schema)
            QVERIFY(other.exec(statement));
    }
    KeyValueStore store(dir.path());
    QVERIFY(store.isOpen());
    QVERIFY(store.quarantinedPath().contains(QLatin1String(".corrupt-")));
    QVERIFY(QFileInfo::exists(store.quarantinedPath()));
    // Being open is not enough: the replacement file must also take a write and give it back.
    QVERIFY(store.setItem(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(store.getItem(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
}

void TestKeyValueStore::danglingSymlinkFailsEveryWrite()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QLatin1String(KeyValueStore::fileName));
    const QString target = dir.filePath(QStringLiteral("unmounted/pelmar.db"));
    // The link sits where the store expects its file, and its target lies in a directory that is
    // never created. Nothing can therefore be created through the link.
    QVERIFY(QFile::link(target, path));

    KeyValueStore store(dir.path());
    // All three kinds of write, setItem, update and removeItem, must report failure, even removal
    // of a key that was never stored.
    QVERIFY(!store.setItem(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!store.lastError().isEmpty());
    QVERIFY(!store.update(QStringLiteral("k"), [](const std::optional<QString> &) { return QStringLiteral("v"); }));
    QVERIFY(!store.removeItem(QStringLiteral("k")));
    // The link may point at a disk that is not there now: it stays.
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
}

void TestKeyValueStore::updateChangesTheValueStoredNow_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("result"); // what the change gives
    QTest::addColumn<bool>("remove"); // the change asks for the entry's removal instead
    QTest::addColumn<std::optional<QString>>("after");
    const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
    const std::optional<QString> none;
    QTest::newRow("absent, then written") << none << text("1") << false << text("1");
    QTest::newRow("replaced") << text("1") << text("1,2") << false << text("1,2");
    // An empty result without the remove flag means no change, so the stored "1" stays. Removal is
    // a separate request, which is why the table needs both columns.
    QTest::newRow("left alone") << text("1") << none << false << text("1");
    QTest::newRow("absent and left alone") << none << none << false << none;
    QTest::newRow("removed") << text("1") << none << true << none;
    QTest::newRow("absent and removed") << none << none << true << none;
}

void TestKeyValueStore::updateChangesTheValueStoredNow()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, result);
    QFETCH(bool, remove);
    QFETCH(std::optional<QString>, after);
    QTemporaryDir dir;
    // Both stores are opened before the value is written, so the update has to read the file at
    // the time of the call; anything remembered from opening would be out of date.
    KeyValueStore store(dir.path());
    // Written by another connection after this store opened.
    KeyValueStore other(dir.path());
    if (stored)
        QVERIFY(other.setItem(QStringLiteral("list"), *stored));

    // No row stores this text, so if the callback never runs, the comparison below fails, also in
    // the rows where the expected value is absent.
    std::optional<QString> seen = QStringLiteral("not called");
    QVERIFY(store.update(QStringLiteral("list"), [&](const std::optional<QString> &current) {
        seen = current;
        return remove ? KeyValueStore::Edit::removal() : KeyValueStore::Edit(result);
    }));
    QCOMPARE(seen, stored);
    // Reading through both stores shows that the result reached the shared file and is not visible
    // to the updating connection alone.
    QCOMPARE(store.getItem(QStringLiteral("list")), after);
    QCOMPARE(other.getItem(QStringLiteral("list")), after);
}

void TestKeyValueStore::updateHoldsTheWriteLockFromReadToWrite()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    KeyValueStore other(dir.path());
    QVERIFY(store.setItem(QStringLiteral("list"), QStringLiteral("a")));

    // While the change is being worked out, no other writer gets in, so its
    // write cannot be lost under this one.
    bool otherWrote = true;
    // The nested setItem runs on the same thread as the update, so the lock cannot be released
    // while it waits: it has to time out and return false. otherWrote starts as true, so a
    // callback that is never called fails the test too.
    QVERIFY(store.update(QStringLiteral("list"), [&](const std::optional<QString> &current) {
        otherWrote = other.setItem(QStringLiteral("list"), QStringLiteral("b"));
        return current.value_or(QString()) + QStringLiteral(",c");
    }));
    QVERIFY(!otherWrote);
    QVERIFY(other.lastError().contains(QLatin1String("locked"), Qt::CaseInsensitive));
    // The callback got "a" and returned "a,c". Had the other write slipped in, "b" would either
    // show here or have been silently overwritten.
    QCOMPARE(other.getItem(QStringLiteral("list")), std::optional<QString>(QStringLiteral("a,c")));
}

void TestKeyValueStore::roundTripsValuesInOneRun_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "language" << "en_US";
    // An empty string is a stored value and must read back as present, unlike a missing key, which
    // reads as nullopt.
    QTest::newRow("empty value") << "empty" << "";
    QTest::newRow("json with quotes") << "ol_mouse_profiles_USB DONGLE" << R"([{"name":"a'b\"c"}])";
    // Pasted unescaped into a statement, this key would close the quoted literal and drop the
    // table.
    QTest::newRow("sql in key") << "x'); DROP TABLE items; --" << "still here";
    QTest::newRow("chinese and newline") << "macro_鼠标" << "第一行\n第二行";
}

void TestKeyValueStore::roundTripsValuesInOneRun()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    QVERIFY(store.isOpen());
    QVERIFY(store.setItem(key, value));
    QCOMPARE(store.getItem(key), std::optional<QString>(value));
    // The second write to the same key must replace the first and not fail as a duplicate: "en_US"
    // becomes "en_US2", and the empty value becomes "2".
    QVERIFY(store.setItem(key, value + QStringLiteral("2")));
    QCOMPARE(store.getItem(key), std::optional<QString>(value + QStringLiteral("2")));
}

void TestKeyValueStore::missingAndRemovedKeysReadAsAbsent()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    QCOMPARE(store.getItem(QStringLiteral("nothing")), std::nullopt);
    QVERIFY(store.setItem(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(store.removeItem(QStringLiteral("k")));
    QCOMPARE(store.getItem(QStringLiteral("k")), std::nullopt);
    QVERIFY(store.removeItem(QStringLiteral("k"))); // removing twice is fine
}

void TestKeyValueStore::valuesSurviveReopen()
{
    QTemporaryDir dir;
    {
        // Leaving the block destroys the store, so the value is read back by a new object that has
        // only the file to go by.
        KeyValueStore store(dir.path());
        QVERIFY(store.setItem(QStringLiteral("a"), QStringLiteral("1")));
    }
    KeyValueStore reopened(dir.path());
    QCOMPARE(reopened.getItem(QStringLiteral("a")), std::optional<QString>(QStringLiteral("1")));
    // The store must accept a file it made itself; setting it aside would lose the data behind a
    // successful open.
    QVERIFY(reopened.quarantinedPath().isEmpty());
}

void TestKeyValueStore::valuesSurviveKillRightAfterWrite()
{
    QTemporaryDir dir;
    QProcess writer;
    // The writer takes the directory followed by complete pairs, five arguments here. It exits
    // with 2 when there are fewer than three or the count is even.
    writer.start(QStringLiteral(KVSTORE_WRITER),
                 {dir.path(), QStringLiteral("language"), QStringLiteral("en_US"),
                  QStringLiteral("macro_X"), QStringLiteral("[1,2,3]")});
    QVERIFY(writer.waitForStarted());
    // The wait also ends when the writer exits early. readLine() then returns nothing and the next
    // check fails at once, without using up the ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(writer.canReadLine() || writer.state() == QProcess::NotRunning, 10000);
    QCOMPARE(writer.readLine().trimmed(), QByteArray("written"));
    writer.kill(); // SIGKILL: no destructors, no clean close
    // The process must be gone before the store opens, so that none of its file locks are still
    // held.
    QVERIFY(writer.waitForFinished());

    KeyValueStore store(dir.path());
    QVERIFY(store.isOpen());
    QCOMPARE(store.getItem(QStringLiteral("language")), std::optional<QString>(QStringLiteral("en_US")));
    QCOMPARE(store.getItem(QStringLiteral("macro_X")), std::optional<QString>(QStringLiteral("[1,2,3]")));
}

void TestKeyValueStore::corruptFileIsKeptAsideAndStoreStartsFresh()
{
    QTemporaryDir dir;
    // The file must have content: SQLite takes an empty file for a new database, while these 8192
    // bytes lack its header and are rejected.
    const QByteArray garbage(8192, 'Z');
    {
        QFile file(QDir(dir.path()).filePath(QLatin1String(KeyValueStore::fileName)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    KeyValueStore store(dir.path());
    QVERIFY(store.isOpen());
    QVERIFY(!store.quarantinedPath().isEmpty());
    QVERIFY(store.quarantinedPath().contains(QLatin1String(".corrupt-")));
    QFile kept(store.quarantinedPath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Comparing the bytes shows that the damaged file was moved as it was, not truncated or
    // rewritten.
    QCOMPARE(kept.readAll(), garbage);

    QVERIFY(store.setItem(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(store.getItem(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
}

void TestKeyValueStore::lockedDatabaseFailsWithClearError()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    QVERIFY(store.setItem(QStringLiteral("k"), QStringLiteral("before")));

    // Another writer holds the write lock, as a second process would.
    {
        // The handle and the query live in this block so that both are destroyed before
        // removeDatabase() is called after it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(store.filePath());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its
        // first write, and the store's write would succeed.
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        QElapsedTimer waited;
        waited.start();
        QVERIFY(!store.setItem(QStringLiteral("k"), QStringLiteral("during")));
        QVERIFY(waited.elapsed() >= KeyValueStore::busyTimeoutMs / 2); // it did wait before giving up
        QVERIFY(store.lastError().contains(QLatin1String("locked"), Qt::CaseInsensitive));

        // Releases the lock; without it the final setItem would time out as well.
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));

    // The refused write must leave no trace, and the same store object must work again without
    // being reopened.
    QCOMPARE(store.getItem(QStringLiteral("k")), std::optional<QString>(QStringLiteral("before")));
    QVERIFY(store.setItem(QStringLiteral("k"), QStringLiteral("after")));
}

void TestKeyValueStore::defaultDirectoryFollowsEnvironment()
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("PELMAR_DATA_DIR");
    // Has to be set before the store is constructed, since the constructor without a directory is
    // the one under test.
    qputenv("PELMAR_DATA_DIR", dir.path().toUtf8());
    {
        KeyValueStore store;
        // The left side is the folder holding the database file, the right side the temporary
        // directory itself; both are made absolute so that they compare as equal text.
        QCOMPARE(QFileInfo(store.filePath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }
    qputenv("PELMAR_DATA_DIR", old);
}

namespace {

// The distinct keys a feed announced, sorted.
QStringList announcedKeys(const QSignalSpy &spy)
{
    // How often and in what order keys are announced is left open, so both are evened out: b, a, a
    // becomes a, b.
    QStringList keys;
    for (const QList<QVariant> &call : spy)
        keys.append(call.at(0).toString());
    keys.removeDuplicates();
    keys.sort();
    return keys;
}

} // namespace

// Whoever writes the file (this store object, another one in this process,
// another process), every store on it announces the keys written, and a
// write that changes nothing announces nothing.
void TestKeyValueStore::changeFeedAnnouncesEveryWriter_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("this store") << QStringLiteral("self");
    QTest::newRow("another store on the file") << QStringLiteral("store");
    QTest::newRow("another process") << QStringLiteral("process");
}

void TestKeyValueStore::changeFeedAnnouncesEveryWriter()
{
    QFETCH(QString, writer);
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    // Stores the value that the unchanged update further down returns as it is. Its own
    // announcement is awaited and cleared, so that a later "same" can only come from that update.
    QVERIFY(store.setItem(QStringLiteral("same"), QStringLiteral("1")));
    QSignalSpy changed(&store.changes(), &StoreChangeFeed::changed);
    QTRY_VERIFY(!changed.isEmpty()); // the write above, announced one turn later
    changed.clear();

    const QStringList expected{QStringLiteral("a"), QStringLiteral("b")};
    if (writer == QLatin1String("process")) {
        QProcess child;
        child.start(QStringLiteral(KVSTORE_WRITER), {dir.path(), QStringLiteral("a"), QStringLiteral("1"),
                                                     QStringLiteral("b"), QStringLiteral("2")});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning, 10000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("written"));
        // The child is still running and holds its connection, so the announcement must not depend
        // on the writer closing the file.
        QTRY_COMPARE(announcedKeys(changed), expected);
        child.kill();
        QVERIFY(child.waitForFinished());
    } else {
        // Stays null in the "self" row, where target then refers to the watching store itself.
        std::unique_ptr<KeyValueStore> other;
        if (writer == QLatin1String("store"))
            other = std::make_unique<KeyValueStore>(dir.path());
        KeyValueStore &target = other ? *other : store;
        // Returns the value just read, "1", so nothing changes and no announcement may follow.
        QVERIFY(target.update(QStringLiteral("same"), [](const std::optional<QString> &v) { return v; }));
        QVERIFY(target.setItem(QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(target.update(QStringLiteral("b"), [](const std::optional<QString> &) { return QStringLiteral("2"); }));
        // The key is absent by the time the feed is read, yet it must still be announced: removal
        // counts as a change.
        QVERIFY(target.removeItem(QStringLiteral("a")));
        QTRY_COMPARE(announcedKeys(changed), expected);
    }
    QVERIFY(!announcedKeys(changed).contains(QStringLiteral("same")));
}

// A store that missed more writes than the change log keeps cannot tell
// which keys they were: it announces every key stored, including one
// written before it opened.
void TestKeyValueStore::aReaderFarBehindHearsEveryKey()
{
    QTemporaryDir dir;
    {
        KeyValueStore first(dir.path());
        // Written and closed before the watching store exists, so hearing this key proves that the
        // feed fell back to listing everything stored.
        QVERIFY(first.setItem(QStringLiteral("early"), QStringLiteral("1")));
    }
    KeyValueStore store(dir.path());
    QSignalSpy changed(&store.changes(), &StoreChangeFeed::changed);
    KeyValueStore other(dir.path());
    QVERIFY(other.setItem(QStringLiteral("once"), QStringLiteral("1")));
    // Each pass writes a different number, so each is a real change. The loop never returns to the
    // event loop, which leaves the watching store no turn to catch up, and the ten extra writes
    // push "once" out of the log.
    for (int i = 0; i < KeyValueStore::changeLogLength + 10; ++i)
        QVERIFY(other.setItem(QStringLiteral("often"), QString::number(i)));
    QTRY_COMPARE(announcedKeys(changed), (QStringList{QStringLiteral("early"), QStringLiteral("often"), QStringLiteral("once")}));

    // Caught up again: the next write is announced alone.
    changed.clear();
    // The value differs from the stored "1", so it counts as a change. If the store still took
    // itself to be behind, "early" and "often" would be announced again too.
    QVERIFY(other.setItem(QStringLiteral("once"), QStringLiteral("2")));
    QTRY_COMPARE(announcedKeys(changed), QStringList{QStringLiteral("once")});
}

// Creates a QCoreApplication without a GUI; QProcess and the QTRY waits need its event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestKeyValueStore)
#include "tst_keyvaluestore.moc"
