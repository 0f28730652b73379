/*
 * Starts the whole application host with a real window and checks which page is shown as
 * addresses, keys, clicks and links come in. Each test gets a new host and an empty data
 * directory, so history and the stored language start afresh. The tests act through the QML router
 * object or through simulated input, then read the window's current page by object name and
 * properties. Simulated input needs the window exposed and active, which init() waits for.
 */
#include "host/Host.h"

#include <QAction>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using pelmar::Host;
using pelmar::HostOptions;

// The window's pages, history and language switch, driven like a user would.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test, and for each data row too.
    void init();
    void cleanup();

    void startsOnHomePage();
    void addressesOpenTheirPage_data();
    void addressesOpenTheirPage();
    void notFoundPageShowsItsTexts();
    void backGoesThroughHistory_data();
    void backGoesThroughHistory();
    void everyNavigationMakesAFreshPage();
    void homeOpensSettingsOfTypedDevice();
    void settingsPageShowsLoadingUntilAddressRead();
    void interfaceLinksNavigate();
    void languageSwitchChangesTextsAndTray();

private:
    QQuickWindow *window() const { return m_host->mainWindow(); }
    QObject *router() const { return window()->findChild<QObject *>(QStringLiteral("router")); }
    // Looked up again on each call, because navigating replaces the page; a pointer kept from
    // before a navigation may dangle.
    QQuickItem *page() const { return window()->property("currentPage").value<QQuickItem *>(); }
    // Without a current page the name is empty, so a comparison fails with a readable message and
    // does not crash.
    QString pageName() const { return page() ? page()->objectName() : QString(); }
    QString address() const { return router()->property("address").toString(); }
    void navigate(const QString &address)
    {
        // The router is known here as a plain QObject, so the method is called by name. The call
        // fails if no navigate method takes a QString.
        QVERIFY(QMetaObject::invokeMethod(router(), "navigate", Q_ARG(QString, address)));
    }
    template<typename T = QQuickItem>
    T *pageChild(const QString &name) const
    {
        // Follows QObject ownership, unlike findItem() below, which follows the visual parents.
        return page()->findChild<T *>(name);
    }
    // Searches the visual tree, which also holds items made by Repeaters.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // The search is depth-first and starts with the root itself; the first item with the name
        // wins, and null means that there is none.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // The click goes to the window and not to the item, so the item's centre is converted from
        // its own coordinates to the scene's. Whatever lies on top at that point receives it.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared before the host, so that the directory is destroyed after the host that was given
    // its path.
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<Host> m_host;
};

void TestNavigation::init()
{
    m_dataDir = std::make_unique<QTemporaryDir>();
    Host::Environment environment;
    // The host is told that a tray exists because the language test reads the tray's quit action.
    environment.trayAvailable = true;
    environment.dataDirectory = m_dataDir->path();
    m_host = std::make_unique<Host>(HostOptions{}, environment);
    QString error;
    // setUp() runs after createWindow() has succeeded; whichever step fails leaves its reason in
    // error.
    QVERIFY2(m_host->createWindow(&error) && m_host->setUp(&error), qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void TestNavigation::cleanup()
{
    // The host goes first, since destroying the QTemporaryDir removes the directory it was told to
    // use.
    m_host.reset();
    m_dataDir.reset();
}

void TestNavigation::startsOnHomePage()
{
    QCOMPARE(address(), QStringLiteral("/"));
    QCOMPARE(pageName(), QStringLiteral("homeScreen"));
}

void TestNavigation::addressesOpenTheirPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("page");
    QTest::newRow("detail") << "/detail?productName=M1" << "settingsPage";
    QTest::newRow("detail.html") << "/detail.html?productName=M1" << "settingsPage";
    // An unknown path leads to the home page. The not-found page is reached through its own
    // address, as the last row shows.
    QTest::newRow("unknown path") << "/nowhere" << "homeScreen";
    QTest::newRow("index.html") << "/index.html" << "homeScreen";
    QTest::newRow("404") << "/404" << "notFoundPage";
}

void TestNavigation::addressesOpenTheirPage()
{
    QFETCH(QString, address);
    QFETCH(QString, page);
    navigate(address);
    QCOMPARE(pageName(), page);
}

void TestNavigation::notFoundPageShowsItsTexts()
{
    navigate(QStringLiteral("/404"));
    // The title joins the two texts that the page shows separately: the heading "404" and the line
    // below it.
    QCOMPARE(page()->property("title").toString(), QStringLiteral("404: This page could not be found."));
    QCOMPARE(pageChild<QObject>(QStringLiteral("notFoundHeading"))->property("text").toString(), QStringLiteral("404"));
    QCOMPARE(pageChild<QObject>(QStringLiteral("notFoundLine"))->property("text").toString(),
             QStringLiteral("This page could not be found."));
}

void TestNavigation::backGoesThroughHistory_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Alt+Left") << "Alt+Left";
    QTest::newRow("mouse back button") << "mouse";
}

void TestNavigation::backGoesThroughHistory()
{
    QFETCH(QString, gesture);
    // Each gesture has to have the same effect, so the steps below are written once and run for
    // each row.
    const auto goBack = [&] {
        if (gesture == QLatin1String("Escape"))
            QTest::keyClick(window(), Qt::Key_Escape);
        else if (gesture == QLatin1String("Alt+Left"))
            QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(window(), Qt::BackButton, {}, QPoint(700, 400));
    };

    // Together with the start page, the history now holds "/", the M1 settings page and "/404".
    navigate(QStringLiteral("/detail?productName=M1"));
    navigate(QStringLiteral("/404"));
    QCOMPARE(pageName(), QStringLiteral("notFoundPage"));

    goBack();
    QCOMPARE(pageName(), QStringLiteral("settingsPage"));
    // Going back must restore the query too, not just the kind of page.
    QCOMPARE(page()->property("productName").toString(), QStringLiteral("M1"));
    goBack();
    QCOMPARE(pageName(), QStringLiteral("homeScreen"));
    goBack(); // nothing before the first page
    QCOMPARE(pageName(), QStringLiteral("homeScreen"));
    QCOMPARE(address(), QStringLiteral("/"));
}

void TestNavigation::everyNavigationMakesAFreshPage()
{
    navigate(QStringLiteral("/detail?productName=M1"));
    // QPointer turns null when the page is destroyed, so it can be tested after a raw pointer
    // would have become invalid.
    QPointer<QQuickItem> first = page();
    // Both addresses lead to the settings page and differ in the product name alone, which is the
    // case where reusing the page would be tempting.
    navigate(QStringLiteral("/detail?productName=M2"));
    QVERIFY(page() != first);
    QCOMPARE(page()->property("productName").toString(), QStringLiteral("M2"));
    // The old page may be deleted some time after the switch, so the check keeps processing events
    // until it is gone.
    QTRY_VERIFY(first.isNull()); // the previous page and what it owns are gone
}

void TestNavigation::homeOpensSettingsOfTypedDevice()
{
    // An address typed by hand (or given by an embedding host) opens the
    // settings page of that name; back returns home.
    navigate(QStringLiteral("/detail?productName=USB%20DONGLE"));
    QCOMPARE(pageName(), QStringLiteral("settingsPage"));
    QCOMPARE(page()->property("productName").toString(), QStringLiteral("USB DONGLE"));
    // By the time navigation returns, the address has been read and the loading text is hidden.
    QVERIFY(!pageChild<QQuickItem>(QStringLiteral("loadingText"))->isVisible());

    QTest::keyClick(window(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(pageName(), QStringLiteral("homeScreen"));
    QCOMPARE(address(), QStringLiteral("/"));
}

void TestNavigation::settingsPageShowsLoadingUntilAddressRead()
{
    // Puts M1 into the router first; the screen built by hand below reads its product name from
    // there.
    navigate(QStringLiteral("/detail?productName=M1"));
    QQmlComponent component(&m_host->engine(), QUrl(QStringLiteral("qrc:/Pelmar/settings/SettingsScreen.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));

    // beginCreate() makes the object but holds back its completion, which opens a gap for looking
    // at the state before the address is read. Normal navigation passes through it too quickly to
    // observe.
    QObject *object = component.beginCreate(m_host->engine().rootContext());
    QVERIFY(object);
    // Initial properties have to be set between beginCreate() and completeCreate(), so that the
    // router is there when the screen completes.
    component.setInitialProperties(object, {{QStringLiteral("router"), QVariant::fromValue(router())}});
    auto *loading = object->findChild<QObject *>(QStringLiteral("loadingText"));
    QVERIFY(loading);
    QCOMPARE(loading->property("text").toString(), QStringLiteral("Loading..."));
    QVERIFY(loading->property("visible").toBool());
    QCOMPARE(object->property("productName").toString(), QString());

    // Completion is the step that reads the address: the loading text disappears and the product
    // name becomes M1.
    component.completeCreate();
    QVERIFY(!loading->property("visible").toBool());
    QCOMPARE(object->property("productName").toString(), QStringLiteral("M1"));
    // An object made through beginCreate() belongs to the caller; it is deleted here while the
    // component and the engine still exist.
    delete object;
}

void TestNavigation::interfaceLinksNavigate()
{
    QQmlComponent component(&m_host->engine());
    // A minimal QML object that calls LinkOpener the way the application's own QML can, so the
    // route from opener to router is tested inside the running host.
    component.setData("import QtQuick\nimport Pelmar\nQtObject { function follow(link) { return LinkOpener.open(link) } }",
                      QUrl(QStringLiteral("qrc:/test/LinkUser.qml")));
    std::unique_ptr<QObject> user(component.create());
    QVERIFY2(user, qPrintable(component.errorString()));

    QVariant opened;
    // Functions written in QML without type annotations take and return QVariant, hence the
    // wrapped argument and result.
    QVERIFY(QMetaObject::invokeMethod(user.get(), "follow", Q_RETURN_ARG(QVariant, opened),
                                      Q_ARG(QVariant, QStringLiteral("/detail?productName=M7"))));
    QVERIFY(opened.toBool());
    QCOMPARE(pageName(), QStringLiteral("settingsPage"));
    QCOMPARE(page()->property("productName").toString(), QStringLiteral("M7"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^link refused:")));
    QVERIFY(QMetaObject::invokeMethod(user.get(), "follow", Q_RETURN_ARG(QVariant, opened),
                                      Q_ARG(QVariant, QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!opened.toBool());
    // A refused link leaves the current page where it was.
    QCOMPARE(pageName(), QStringLiteral("settingsPage"));
}

void TestNavigation::languageSwitchChangesTextsAndTray()
{
    auto *footer = findItem(window()->contentItem(), QStringLiteral("languageMenuButton"));
    QVERIFY(footer);
    // The footer's first text serves as the Chinese reference. It is compared again at the end,
    // after switching to English and back.
    const QString chineseFooter = footer->property("text").toString();

    click(findItem(window()->contentItem(), QStringLiteral("languageMenuButton")));
    // The menu entry may appear a moment after the click, so the test polls for it before clicking
    // on it.
    QTRY_VERIFY(findItem(window()->contentItem(), QStringLiteral("language_en_US")));
    click(findItem(window()->contentItem(), QStringLiteral("language_en_US")));
    QCOMPARE(m_host->language().lang(), QStringLiteral("en_US"));
    // The choice must also reach the store, under the key "language", and not just the running
    // interface.
    QCOMPARE(m_host->store().getItem(QStringLiteral("language")), QStringLiteral("en_US"));
    // The tray menu lies outside the QML scene, so its text is checked separately from the
    // footer's.
    QCOMPARE(m_host->tray()->quitAction()->text(), QStringLiteral("Quit"));
    const QString englishFooter = footer->property("text").toString();
    QVERIFY(englishFooter != chineseFooter);

    click(findItem(window()->contentItem(), QStringLiteral("languageMenuButton")));
    QTRY_VERIFY(findItem(window()->contentItem(), QStringLiteral("language_zh_CN")));
    click(findItem(window()->contentItem(), QStringLiteral("language_zh_CN")));
    QCOMPARE(m_host->language().lang(), QStringLiteral("zh_CN"));
    QCOMPARE(m_host->tray()->quitAction()->text(), QStringLiteral("退出"));
    QCOMPARE(footer->property("text").toString(), chineseFooter);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
