/*
 * Checks the interface's addresses: which page a path opens, how the product name is read from the
 * query, and how the history grows and shrinks. The static helpers are tested on their own and
 * then through a Router, whose navigate() and back() move the current entry and signal the change.
 * A new router already stands on "/", so its history starts with one entry, and a refused address
 * leaves both entry and history as they were.
 */
#include "router/Router.h"

#include <QSignalSpy>
#include <QTest>

using pelmar::Router;
using Page = Router::Page;

class TestRouter : public QObject
{
    Q_OBJECT

private slots:
    void resolvesLikeStoredPages_data();
    void resolvesLikeStoredPages();
    void navigateReadsPageAndProductName_data();
    void navigateReadsPageAndProductName();
    void detailAddressRoundTrips_data();
    void detailAddressRoundTrips();
    void detailAddressEncodesLikeABrowser();
    void historyGoesBackStepByStep();
    void otherOriginsAreRefused_data();
    void otherOriginsAreRefused();
    void assetBasePath_data();
    void assetBasePath();
};

// The lookup is exact: case counts, ".html" is optional, and a trailing slash or a further segment
// no longer matches. Whatever does not match opens the home page, the empty path included.
void TestRouter::resolvesLikeStoredPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Page>("page");
    QTest::newRow("root") << "/" << Page::Home;
    QTest::newRow("index.html") << "/index.html" << Page::Home;
    QTest::newRow("index without .html") << "/index" << Page::Home;
    QTest::newRow("detail") << "/detail" << Page::Settings;
    QTest::newRow("detail.html") << "/detail.html" << Page::Settings;
    QTest::newRow("404") << "/404" << Page::NotFound;
    QTest::newRow("404.html") << "/404.html" << Page::NotFound;
    QTest::newRow("unknown path") << "/nowhere" << Page::Home;
    QTest::newRow("unknown .html") << "/nowhere.html" << Page::Home;
    QTest::newRow("detail with slash") << "/detail/" << Page::Home;
    QTest::newRow("below detail") << "/detail/x" << Page::Home;
    QTest::newRow("case matters") << "/Detail" << Page::Home;
    QTest::newRow("empty") << "" << Page::Home;
}

void TestRouter::resolvesLikeStoredPages()
{
    QFETCH(QString, path);
    QFETCH(Page, page);
    QCOMPARE(Router::resolve(path), page);
}

void TestRouter::navigateReadsPageAndProductName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("productName");
    QTest::newRow("home") << "/" << Page::Home << "/" << "";
    QTest::newRow("detail") << "/detail?productName=M1" << Page::Settings << "/detail" << "M1";
    QTest::newRow("detail.html") << "/detail.html?productName=M1" << Page::Settings << "/detail.html" << "M1";
    QTest::newRow("percent-encoded space") << "/detail?productName=USB%20DONGLE" << Page::Settings << "/detail"
                                           << "USB DONGLE";
    // In a query, "+" stands for a space just as %20 does, which is why detailAddress() has to
    // encode a real plus sign.
    QTest::newRow("plus is a space") << "/detail?productName=USB+DONGLE" << Page::Settings << "/detail"
                                     << "USB DONGLE";
    QTest::newRow("UTF-8") << "/detail?productName=%E9%BC%A0%E6%A0%87" << Page::Settings << "/detail" << "鼠标";
    // The query is split before it is decoded. "A%26B" therefore stays one value and becomes
    // "A&B"; decoding first would cut it down to "A".
    QTest::newRow("encoded ampersand") << "/detail?productName=A%26B&x=1" << Page::Settings << "/detail" << "A&B";
    QTest::newRow("other keys first") << "/detail?a=1&productName=M1" << Page::Settings << "/detail" << "M1";
    QTest::newRow("first value wins") << "/detail?productName=M1&productName=M2" << Page::Settings << "/detail"
                                      << "M1";
    QTest::newRow("no query") << "/detail" << Page::Settings << "/detail" << "";
    // A key without a value gives the same empty name as a missing query, and the settings page
    // still opens.
    QTest::newRow("key without value") << "/detail?productName" << Page::Settings << "/detail" << "";
    QTest::newRow("fragment dropped") << "/detail?productName=M1#top" << Page::Settings << "/detail" << "M1";
    // The path decides the page and the query is read regardless, so the home page can carry a
    // product name.
    QTest::newRow("query takes no part in lookup") << "/nowhere?productName=M1" << Page::Home << "/nowhere"
                                                   << "M1";
    // Relative addresses are resolved against the current one. From "/", the text "detail" becomes
    // "/detail".
    QTest::newRow("relative") << "detail?productName=M1" << Page::Settings << "/detail" << "M1";
    // Dot segments are removed before the lookup: "/a/../detail" becomes "/detail".
    QTest::newRow("dot segments") << "/a/../detail?productName=M1" << Page::Settings << "/detail" << "M1";
    QTest::newRow("not found page") << "/404" << Page::NotFound << "/404" << "";
}

void TestRouter::navigateReadsPageAndProductName()
{
    QFETCH(QString, address);
    QFETCH(Page, page);
    QFETCH(QString, path);
    QFETCH(QString, productName);

    Router router;
    QSignalSpy changed(&router, &Router::currentChanged);
    QVERIFY(router.navigate(address));
    // One navigation gives one signal, although page, path and product name may all have changed.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(router.page(), page);
    QCOMPARE(router.path(), path);
    QCOMPARE(router.productName(), productName);
    // The fragment is gone from the stored address too, not just ignored while reading the name.
    QVERIFY(!router.address().contains(QLatin1Char('#')));
}

void TestRouter::detailAddressRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "M1";
    QTest::newRow("dongle") << "USB DONGLE";
    // These characters have a meaning in an address. Left unencoded, the name would end at the
    // first "&" and come back as "a".
    QTest::newRow("reserved characters") << "a&b=c?d#e/f+g%h";
    QTest::newRow("unicode") << "无线鼠标 Pro";
    QTest::newRow("empty") << "";
}

void TestRouter::detailAddressRoundTrips()
{
    QFETCH(QString, name);
    Router router;
    QVERIFY(router.navigate(Router::detailAddress(name)));
    QCOMPARE(router.page(), Page::Settings);
    QCOMPARE(router.productName(), name);
}

void TestRouter::detailAddressEncodesLikeABrowser()
{
    QCOMPARE(Router::detailAddress(QStringLiteral("USB DONGLE")), QStringLiteral("/detail?productName=USB%20DONGLE"));
    // The plus must become %2B, or navigate() would read it as a space. The other marks stay as
    // they are, as they do with encodeURIComponent in a browser.
    QCOMPARE(Router::detailAddress(QStringLiteral("a+b!'()*~")), QStringLiteral("/detail?productName=a%2Bb!'()*~"));
}

void TestRouter::historyGoesBackStepByStep()
{
    Router router;
    QCOMPARE(router.address(), QStringLiteral("/"));
    QVERIFY(!router.canGoBack());
    QSignalSpy changed(&router, &Router::currentChanged);
    // On the first entry, back() reports false and emits nothing.
    QVERIFY(!router.back());
    QCOMPARE(changed.size(), 0);

    router.navigate(QStringLiteral("/detail?productName=M1"));
    router.navigate(QStringLiteral("/detail?productName=M1")); // the same address is a new entry
    router.navigate(QStringLiteral("/404"));
    // The starting "/" plus three navigations, of which the repeated address counts as well.
    QCOMPARE(router.historyLength(), 4);
    QCOMPARE(changed.size(), 3);

    QVERIFY(router.back());
    QCOMPARE(router.address(), QStringLiteral("/detail?productName=M1"));
    // This moves from the second M1 entry to the first. The address stays the same, yet it is a
    // step of its own and signals a change.
    QVERIFY(router.back());
    QCOMPARE(router.page(), Page::Settings);
    QVERIFY(router.back());
    QCOMPARE(router.page(), Page::Home);
    QCOMPARE(router.address(), QStringLiteral("/"));
    QVERIFY(!router.back());
    // Three navigations and three successful steps back make six; the refused back() calls add
    // none.
    QCOMPARE(changed.size(), 6);
}

void TestRouter::otherOriginsAreRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("https") << "https://example.com/detail";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    // Without a scheme this could look like a path, but it names another host and so is refused
    // like the rest.
    QTest::newRow("network path") << "//example.com/detail";
}

void TestRouter::otherOriginsAreRefused()
{
    QFETCH(QString, address);
    Router router;
    QSignalSpy changed(&router, &Router::currentChanged);
    // The warning is expected here: the test fails if navigate() refuses without logging it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^not an address of the interface")));
    QVERIFY(!router.navigate(address));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(router.address(), QStringLiteral("/"));
    QCOMPARE(router.historyLength(), 1);
}

void TestRouter::assetBasePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::newRow("root") << "/" << ".";
    // The base depends on the path's first segment being exactly "detail", with or without
    // something after it. "/details" and "/detail.html" merely begin with the same letters and get
    // ".".
    QTest::newRow("detail") << "/detail" << "..";
    QTest::newRow("detail slash") << "/detail/" << "..";
    QTest::newRow("inside detail") << "/detail/x" << "..";
    QTest::newRow("detail.html") << "/detail.html" << ".";
    QTest::newRow("prefix only") << "/details" << ".";
}

void TestRouter::assetBasePath()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QCOMPARE(Router::assetBasePathFor(path), base);
    Router router;
    // The base follows the path and not the page: "/detail/" opens the home page, as the first
    // table shows, but still has the base "..".
    router.navigate(path);
    QCOMPARE(router.assetBasePath(), base);
}

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
