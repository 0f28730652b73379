#include "host/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pelmar::SingleInstance;
using Role = SingleInstance::Role;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keyNamesIdentifierAndUser();
    void firstIsPrimaryLaterAreSecondary();
    void handOverDeliversDirectoryAndArguments();
    void lockIsReleasedWithItsOwner();
    void unreadableMessagesAreIgnored_data();
    void unreadableMessagesAreIgnored();
    void handOverFailsWhenNobodyListens();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSingleInstance::keyNamesIdentifierAndUser()
{
    const QString key = SingleInstance::defaultKey();
    QVERIFY2(key.startsWith(QLatin1String("io.pelmar.Pelmar-")), qPrintable(key));
    QVERIFY(key.size() > int(qstrlen("io.pelmar.Pelmar-")));
}

void TestSingleInstance::firstIsPrimaryLaterAreSecondary()
{
    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    QVERIFY(QFile::exists(first.lockPath()));
    QVERIFY(QFile::exists(first.socketPath()));

    SingleInstance second(QStringLiteral("test"), m_dir->path());
    QCOMPARE(second.claim(), Role::Secondary);
    SingleInstance third(QStringLiteral("test"), m_dir->path());
    QCOMPARE(third.claim(), Role::Secondary);

    // Another key is another program.
    SingleInstance unrelated(QStringLiteral("other"), m_dir->path());
    QCOMPARE(unrelated.claim(), Role::Primary);
}

void TestSingleInstance::handOverDeliversDirectoryAndArguments()
{
    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    QSignalSpy secondStart(&first, &SingleInstance::secondStart);

    SingleInstance second(QStringLiteral("test"), m_dir->path());
    QCOMPARE(second.claim(), Role::Secondary);
    const QStringList arguments = {QStringLiteral("/usr/bin/pelmar"), QStringLiteral("--demo"),
                                   QStringLiteral("名前 with spaces\nand a line break")};
    QVERIFY(second.handOver(QStringLiteral("/home/user/文档"), arguments));

    QTRY_COMPARE(secondStart.size(), 1);
    QCOMPARE(secondStart.at(0).at(0).toString(), QStringLiteral("/home/user/文档"));
    QCOMPARE(secondStart.at(0).at(1).toStringList(), arguments);

    // Every later start is handed over, not just the first.
    QVERIFY(second.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 2);
}

void TestSingleInstance::lockIsReleasedWithItsOwner()
{
    {
        SingleInstance first(QStringLiteral("test"), m_dir->path());
        QCOMPARE(first.claim(), Role::Primary);
    }
    SingleInstance next(QStringLiteral("test"), m_dir->path());
    QCOMPARE(next.claim(), Role::Primary);
    QSignalSpy secondStart(&next, &SingleInstance::secondStart);
    SingleInstance later(QStringLiteral("test"), m_dir->path());
    QCOMPARE(later.claim(), Role::Secondary);
    QVERIFY(later.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 1);
}

void TestSingleInstance::unreadableMessagesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("warning");
    QTest::newRow("not json") << QByteArray("hello\n") << QByteArray("unreadable message from a later start ignored");
    QTest::newRow("json without arguments")
        << QByteArray("{\"workingDirectory\":\"/\"}\n") << QByteArray("unreadable message from a later start ignored");
    QTest::newRow("oversized") << QByteArray(SingleInstance::maxMessageBytes + 10, 'x')
                               << QByteArray("oversized message from a later start dropped");
}

void TestSingleInstance::unreadableMessagesAreIgnored()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, warning);

    SingleInstance first(QStringLiteral("test"), m_dir->path());
    QCOMPARE(first.claim(), Role::Primary);
    QSignalSpy secondStart(&first, &SingleInstance::secondStart);

    QLocalSocket client;
    client.connectToServer(first.socketPath());
    QVERIFY(client.waitForConnected(5000));
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    client.write(message);
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(secondStart.size(), 0);

    // The guard still serves proper starts afterwards.
    SingleInstance second(QStringLiteral("test"), m_dir->path());
    QVERIFY(second.handOver(QStringLiteral("/"), {}));
    QTRY_COMPARE(secondStart.size(), 1);
}

void TestSingleInstance::handOverFailsWhenNobodyListens()
{
    SingleInstance orphan(QStringLiteral("test"), m_dir->path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^the running instance does not answer")));
    QVERIFY(!orphan.handOver(QStringLiteral("/"), {}, 100));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
