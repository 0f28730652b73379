// The home screen's footer in the real window: a mouse node that cannot be
// opened shows why and the commands, the button copies them (by mouse and by
// keyboard), and the next plug after access works takes it away again.
#include "home_access_diagnostic_fixture.h"

#include "device/hid/UdevRule.h"
#include "device/sim/SimulatedMousePreset.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using pelmar::test::DeniedMouseFixture;
using pelmar::test::ScreenHarness;

namespace {

// Every visible text of the window, to see what the footer no longer says.
QStringList visibleTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        texts << text;
    for (QQuickItem *child : item->childItems())
        texts << visibleTexts(child);
    return texts;
}

} // namespace

class HomeAccessDiagnostic : public QObject
{
    Q_OBJECT

private slots:
    void deniedMouseShowsTheFixUntilAccessWorks();
    void bothLanguages();
    void withoutAProblemTheFooterIsTheVersion();
};

void HomeAccessDiagnostic::deniedMouseShowsTheFixUntilAccessWorks()
{
    DeniedMouseFixture fixture;
    ScreenHarness ui;
    fixture.install(ui);
    LOAD_SCREENS(ui);

    // The box goes once access works: a guarded pointer.
    QPointer<QQuickItem> box;
    QTRY_VERIFY((box = ui.find(QStringLiteral("accessDiagnostic"))) && box->isVisible());
    const QString reason = ScreenHarness::textOf(ui.find(QStringLiteral("accessDiagnosticReason")));
    QVERIFY2(reason.startsWith(QStringLiteral("无法打开 Wireless USB MOUSE (a8a4:5a01)：/dev/hidraw2 权限不足（-rw------- ")),
             qPrintable(reason));
    QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("accessDiagnosticCommands"))), udevrule::installCommands());
    QVERIFY(!ui.find(QStringLiteral("footerVersion"))->isVisible());
    QVERIFY(!visibleTexts(ui.window->contentItem()).contains(ui.i18n.plain(QStringLiteral("13_tip"))));

    // The button copies, by mouse…
    QQuickItem *copy = ui.find(QStringLiteral("copyFixCommands"));
    QVERIFY(copy && copy->isVisible());
    // A screen reader hears what each part is.
    const auto accessibleName = [](QQuickItem *item) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    QCOMPARE(accessibleName(copy), QStringLiteral("复制命令"));
    QCOMPARE(accessibleName(box), QStringLiteral("无法打开鼠标的原因"));
    QCOMPARE(accessibleName(ui.find(QStringLiteral("accessDiagnosticCommands"))), QStringLiteral("修复访问权限的命令"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ui.click(copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), udevrule::installCommands());
    QTRY_COMPARE(ScreenHarness::textOf(copy), QStringLiteral("已复制"));

    // …and from the keyboard: Tab reaches it, Space presses it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    bool reached = false;
    for (int i = 0; i < 20 && !reached; ++i) {
        QTest::keyClick(ui.window, Qt::Key_Tab);
        reached = copy->hasActiveFocus();
    }
    QVERIFY2(reached, "Tab never reaches the copy button");
    QTest::keyClick(ui.window, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), udevrule::installCommands());

    // Access works (the rule applied); the next plug's listing clears the footer.
    fixture.grantAccess();
    ui.addMouse(sim::SimulatedMousePreset::dongle());
    QTRY_VERIFY(!box || !box->isVisible());
    QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("footerVersion"))), QStringLiteral("Pelmar 1.3.1"));
    QVERIFY(ui.find(QStringLiteral("footerVersion"))->isVisible());
}

void HomeAccessDiagnostic::bothLanguages()
{
    DeniedMouseFixture fixture;
    fixture.installRule();
    ScreenHarness ui;
    fixture.install(ui);
    LOAD_SCREENS(ui);
    QQuickItem *reason = ui.find(QStringLiteral("accessDiagnosticReason"));
    QTRY_VERIFY(reason && reason->isVisible());
    // Rule installed, no logind session here: the grant that lasts until unplugged.
    QVERIFY2(ScreenHarness::textOf(reason).contains(QStringLiteral("本机座席")), qPrintable(ScreenHarness::textOf(reason)));
    QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("accessDiagnosticCommands"))),
             QStringLiteral("sudo setfacl -m u:\"$USER\":rw /dev/hidraw2"));

    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    QTRY_VERIFY(ScreenHarness::textOf(reason).startsWith(
        QStringLiteral("Wireless USB MOUSE (a8a4:5a01) cannot be opened: permission denied on /dev/hidraw2 (-rw------- ")));
    QVERIFY(ScreenHarness::textOf(reason).contains(QStringLiteral("not at the computer's own seat")));
    QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("copyFixCommands"))), QStringLiteral("Copy commands"));
}

void HomeAccessDiagnostic::withoutAProblemTheFooterIsTheVersion()
{
    ScreenHarness ui; // no access check, as in the demo
    ui.addMouse(sim::SimulatedMousePreset::cable());
    LOAD_SCREENS(ui);
    QQuickItem *version = ui.find(QStringLiteral("footerVersion"));
    QVERIFY(version);
    QTRY_VERIFY(version->isVisible());
    QCOMPARE(ScreenHarness::textOf(version), QStringLiteral("Pelmar 1.3.1"));
    // Not even made: nothing of it is drawn, nor its monospace face loaded.
    QVERIFY(!ui.find(QStringLiteral("accessDiagnostic")));
    QVERIFY(!visibleTexts(ui.window->contentItem()).contains(ui.i18n.plain(QStringLiteral("13_tip"))));
}

QTEST_MAIN(HomeAccessDiagnostic)
#include "home_access_diagnostic.moc"
