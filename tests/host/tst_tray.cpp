/*
 * Checks the tray icon through its own accessors and signals: the menu, its language, the tooltip
 * and what a click or a menu item sets off. Every test makes its own Tray, so no state passes
 * between them. A language change goes through updateTrayLanguage(), which replaces the whole
 * menu, so pointers to a menu or its actions have to be fetched again afterwards. Clicks are
 * played by emitting the icon's own signal.
 */
#include "host/Tray.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryFile>
#include <QTest>

using pelmar::Tray;

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void quitText_data();
    void quitText();
    void startsInChineseWithTooltipAndImage();
    void updateRebuildsMenuEveryCall();
    void quitItemRequestsQuit();
    void otherMenuItemsDoNothing();
    void onlyLeftClickActivates_data();
    void onlyLeftClickActivates();
    void undecodableImageWarnsAndGoesOn();
};

void TestTray::quitText_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    // The two English codes are matched exactly, case and separator included. Every other value
    // listed, the empty one too, falls back to Chinese: "en_US" gives "Quit", "en-US" gives "退出".
    QTest::newRow("en_US") << "en_US" << "Quit";
    QTest::newRow("en") << "en" << "Quit";
    QTest::newRow("zh_CN") << "zh_CN" << "退出";
    QTest::newRow("zh") << "zh" << "退出";
    QTest::newRow("empty") << "" << "退出";
    QTest::newRow("upper case EN_US") << "EN_US" << "退出";
    QTest::newRow("upper case EN") << "EN" << "退出";
    QTest::newRow("hyphen en-US") << "en-US" << "退出";
    QTest::newRow("mixed case en_us") << "en_us" << "退出";
    QTest::newRow("trailing space") << "en " << "退出";
    QTest::newRow("other language") << "de_DE" << "退出";
}

void TestTray::quitText()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    QCOMPARE(Tray::quitText(lang), text);

    Tray tray;
    // The update has to succeed for codes that fall back to Chinese as well, and the menu has to
    // agree with the static function.
    QVERIFY(tray.updateTrayLanguage(lang));
    QCOMPARE(tray.quitAction()->text(), text);
    QCOMPARE(tray.quitAction()->objectName(), QStringLiteral("quit"));
}

void TestTray::startsInChineseWithTooltipAndImage()
{
    // No language is set here, so the constructor alone has to provide the menu, the text and the
    // image.
    Tray tray;
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Pelmar"));
    QVERIFY(!tray.icon()->icon().isNull());
    QCOMPARE(tray.icon()->contextMenu(), tray.menu());

    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 1);
    QAction *quit = actions.first();
    QCOMPARE(quit, tray.quitAction());
    QCOMPARE(quit->data().toString(), QStringLiteral("quit"));
    QCOMPARE(quit->text(), QStringLiteral("退出"));
    QVERIFY(quit->isEnabled());
    QVERIFY(quit->shortcut().isEmpty());
}

void TestTray::updateRebuildsMenuEveryCall()
{
    Tray tray;
    // A QPointer turns null when its menu is deleted, so it can be compared now and show the
    // deletion at the end.
    QPointer<QMenu> first = tray.menu();

    QVERIFY(tray.updateTrayLanguage(QStringLiteral("en_US")));
    QPointer<QMenu> second = tray.menu();
    QVERIFY(second != first);
    QCOMPARE(tray.icon()->contextMenu(), second.data());
    QCOMPARE(tray.quitAction()->text(), QStringLiteral("Quit"));

    // The same language again: the menu is still replaced, with no short cut for an unchanged
    // language.
    QVERIFY(tray.updateTrayLanguage(QStringLiteral("en_US")));
    QVERIFY(tray.menu() != second);
    QCOMPARE(tray.quitAction()->text(), QStringLiteral("Quit"));
    // One action shows that the menu was built anew and not added to.
    QCOMPARE(tray.menu()->actions().size(), 1);
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Pelmar"));

    // Replaced menus go once the event loop has run.
    QTRY_VERIFY(first.isNull() && second.isNull());
}

void TestTray::quitItemRequestsQuit()
{
    Tray tray;
    // Replaces the menu first, so the test covers the quit item of a rebuilt menu. A count of
    // exactly one also rules out a doubled connection.
    tray.updateTrayLanguage(QStringLiteral("en"));
    QSignalSpy quit(&tray, &Tray::quitRequested);
    tray.quitAction()->trigger();
    QCOMPARE(quit.size(), 1);
}

void TestTray::otherMenuItemsDoNothing()
{
    Tray tray;
    QSignalSpy quit(&tray, &Tray::quitRequested);
    QAction *other = tray.menu()->addAction(QStringLiteral("other"));
    // The quit item carries "quit" as its data. An item of the same menu with other data must not
    // be taken for it.
    other->setData(QStringLiteral("other"));
    other->trigger();
    QCOMPARE(quit.size(), 0);
}

void TestTray::onlyLeftClickActivates_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("activations");
    QTest::newRow("left click") << QSystemTrayIcon::Trigger << 1;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 0;
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << 0;
    QTest::newRow("context menu") << QSystemTrayIcon::Context << 0;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 0;
}

void TestTray::onlyLeftClickActivates()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, activations);
    Tray tray;
    QSignalSpy activated(&tray, &Tray::activationRequested);
    // Signals are public member functions, so the test can emit the icon's signal itself and needs
    // no real click.
    emit tray.icon()->activated(reason);
    QCOMPARE(activated.size(), activations);
}

void TestTray::undecodableImageWarnsAndGoesOn()
{
    QTemporaryFile broken;
    QVERIFY(broken.open());
    // Begins like a PNG file but holds no image, so the file can be opened and the decoding fails.
    broken.write("\x89PNG\r\n\x1a\n not really an image");
    broken.close();

    // Announced before the Tray is made, so that a warning from its constructor is already
    // expected. The text has to match in full.
    QTest::ignoreMessage(QtWarningMsg, "⚠️ 无法加载图标 icons/favicon.png");
    Tray tray(broken.fileName());
    QVERIFY(tray.icon()->icon().isNull());
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Pelmar"));
    // A missing image must not stop the rest: tooltip, menu and language change still work.
    QVERIFY(tray.updateTrayLanguage(QStringLiteral("en_US")));
    QCOMPARE(tray.quitAction()->text(), QStringLiteral("Quit"));
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
