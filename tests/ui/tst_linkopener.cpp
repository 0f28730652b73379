/*
 * Checks how a link text is sorted into one of three targets, and that opening it acts on that
 * target. One table of links feeds both tests: the first asks classify() alone, the second calls
 * open() and watches a recording system opener and the interface signal. Replacing the system
 * opener keeps the tests from starting a browser or mail program.
 */
#include "links/LinkOpener.h"

#include <QSignalSpy>
#include <QTest>

using pelmar::LinkOpener;
using Target = LinkOpener::Target;

class TestLinkOpener : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void openRoutesEachKind_data();
    void openRoutesEachKind();
    void failingSystemHandlerIsReported();
};

void TestLinkOpener::classify_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<Target>("target");
    QTest::newRow("http") << "http://example.com/" << Target::SystemHandler;
    QTest::newRow("https") << "https://example.com/a?b=c" << Target::SystemHandler;
    // URL schemes are case-insensitive, so capitals must not cause a refusal.
    QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << Target::SystemHandler;
    QTest::newRow("mailto") << "mailto:support@example.com" << Target::SystemHandler;
    QTest::newRow("tel") << "tel:+4930123456" << Target::SystemHandler;
    QTest::newRow("surrounding spaces") << "  https://example.com/  " << Target::SystemHandler;
    QTest::newRow("interface path") << "/detail?productName=M1" << Target::Interface;
    // A text without scheme or host counts as an address of the interface, even without a leading
    // slash.
    QTest::newRow("relative path") << "detail" << Target::Interface;
    QTest::newRow("javascript") << "javascript:alert(1)" << Target::Refused;
    QTest::newRow("file") << "file:///etc/passwd" << Target::Refused;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << Target::Refused;
    QTest::newRow("ftp") << "ftp://example.com/" << Target::Refused;
    QTest::newRow("custom scheme") << "steam://run/1" << Target::Refused;
    // This has no scheme but does name a host, so the leading slash must not make it pass for an
    // interface path.
    QTest::newRow("network path") << "//example.com/x" << Target::Refused;
    // The scheme is accepted, but the text after it is a path and not a host, which is not enough
    // for a web link.
    QTest::newRow("web link without host") << "https:foo" << Target::Refused;
    QTest::newRow("empty") << "" << Target::Refused;
    QTest::newRow("blank") << "   " << Target::Refused;
}

void TestLinkOpener::classify()
{
    QFETCH(QString, link);
    QFETCH(Target, target);
    QCOMPARE(LinkOpener::classify(link), target);
}

void TestLinkOpener::openRoutesEachKind_data()
{
    // Using the same rows keeps open() and classify() tested against the same expectations.
    classify_data();
}

void TestLinkOpener::openRoutesEachKind()
{
    QFETCH(QString, link);
    QFETCH(Target, target);

    LinkOpener opener;
    QList<QUrl> opened;
    opener.setSystemOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QSignalSpy routed(&opener, &LinkOpener::interfaceLinkActivated);
    // Qt Test also fails a test when an announced message does not arrive, so this requires the
    // warning as well as silencing it. It must come before open().
    if (target == Target::Refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^link refused:")));

    QCOMPARE(opener.open(link), target != Target::Refused);
    // Exactly one route is taken for an accepted link, and neither for a refused one.
    QCOMPARE(opened.size(), target == Target::SystemHandler ? 1 : 0);
    QCOMPARE(routed.size(), target == Target::Interface ? 1 : 0);
    if (target == Target::SystemHandler)
        QCOMPARE(opened.first(), QUrl(link.trimmed()));
    if (target == Target::Interface)
        QCOMPARE(routed.first().first().toString(), link.trimmed());
}

void TestLinkOpener::failingSystemHandlerIsReported()
{
    LinkOpener opener;
    // A system handler that reports failure must make open() return false, even though the link
    // itself is acceptable.
    opener.setSystemOpener([](const QUrl &) { return false; });
    QVERIFY(!opener.open(QStringLiteral("https://example.com/")));
}

QTEST_MAIN(TestLinkOpener)
#include "tst_linkopener.moc"
