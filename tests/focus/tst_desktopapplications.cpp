// Finding a running application's desktop entry, its name and its icon, in a
// fixture of desktop entries: the user's data folder (XDG_DATA_HOME) and a
// system one (XDG_DATA_DIRS).
#include "focus/DesktopApplications.h"

#include <QFileInfo>
#include <QTest>

using namespace pelmar;

// Looks up desktop entries by executable and window class in a fixture and compares the file, name
// and icon found. initTestCase() first points the XDG variables at the fixture, since the folders
// searched come from them. Then findsTheEntry() runs once per row of its table, building a new
// DesktopApplications for the row's language and asking it one question. An empty entryFile in a
// row means that nothing may be found.
class TestDesktopApplications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheEntry_data();
    void findsTheEntry();

private:
    // The path comes from a macro that the build has to define as a string literal.
    QString m_fixture = QStringLiteral(DESKTOP_ENTRIES_FIXTURE);
};

void TestDesktopApplications::initTestCase()
{
    // Qt Test runs this slot once before the others, so the variables are in place when the
    // table's cases ask for the folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_fixture + QStringLiteral("/user")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_fixture + QStringLiteral("/system")));
    // The order matters as well as the content: the user's folder must come first for its entries
    // to win over the system's.
    QCOMPARE(DesktopApplications::xdgDataFolders(),
             (QStringList{m_fixture + QStringLiteral("/user"), m_fixture + QStringLiteral("/system")}));
}

void TestDesktopApplications::findsTheEntry_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("language");
    // The entry found: its file below the fixture, its name and icon; none when empty.
    QTest::addColumn<QString>("entryFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");

    const QString painter = QStringLiteral("system/applications/org.example.Painter.desktop");
    const QString viewer = QStringLiteral("system/applications/org.example.Viewer.desktop");
    const QString editor = QStringLiteral("system/applications/editors/texteditor.desktop");
    const QString userKart = QStringLiteral("user/applications/supertuxkart.desktop");
    const QString firefox = QStringLiteral("system/applications/firefox-esr.desktop");
    QTest::newRow("StartupWMClass first, whatever the executable")
        << "painter-bin" << "PainterMain" << "en_US" << painter << "Painter" << "org.example.Painter";
    QTest::newRow("StartupWMClass without regard to case")
        << "" << "paintermain" << "en_US" << painter << "Painter" << "org.example.Painter";
    // The class equals the executable here, so the entry is still found, but through the
    // executable and not through the action's class.
    QTest::newRow("an action's StartupWMClass is not the entry's")
        << "viewer-bin" << "viewer-bin" << "en_US" << viewer << "Viewer" << "/opt/viewer/viewer.png";
    QTest::newRow("Exec past env and its settings, icon as a path")
        << "viewer-bin" << "" << "en_US" << viewer << "Viewer" << "/opt/viewer/viewer.png";
    // The class matches nothing, so "viewer" has to match the last part of org.example.Viewer,
    // without regard to case.
    QTest::newRow("reverse-DNS file name by its last part")
        << "viewer" << "SomethingElse" << "en_US" << viewer << "Viewer" << "/opt/viewer/viewer.png";
    QTest::newRow("file name: the user's folder before the system's")
        << "supertuxkart" << "SuperTuxKart" << "en_US" << userKart << "SuperTuxKart" << "supertuxkart";
    QTest::newRow("file name by the window class alone")
        << "" << "supertuxkart" << "en_US" << userKart << "SuperTuxKart" << "supertuxkart";
    QTest::newRow("quoted Exec with a space, entry in a subfolder")
        << "texteditor" << "" << "en_US" << editor << "Text Editor" << "accessories-text-editor";
    // "textedit" is not the entry's file name, texteditor, so only TryExec can lead to it.
    QTest::newRow("TryExec") << "textedit" << "" << "en_US" << editor << "Text Editor" << "accessories-text-editor";
    QTest::newRow("name in the language") << "painter" << "" << "zh_CN" << painter << "画图" << "org.example.Painter";
    // No zh_CN name exists for this entry, so the lookup falls back from zh_CN to zh.
    QTest::newRow("name in the language without its country")
        << "firefox-esr" << "firefox-esr" << "zh_CN" << firefox << "火狐浏览器" << "firefox-esr";
    QTest::newRow("name without a translation") << "firefox-esr" << "" << "en_US" << firefox << "Firefox ESR" << "firefox-esr";
    // The user's hidden entry takes the place of the system's with the same file ID, so the search
    // must not go on to the system's.
    QTest::newRow("a hidden entry in the user's folder hides the system's") << "game" << "" << "en_US" << "" << "" << "";
    QTest::newRow("a link is no application") << "linkapp" << "Website" << "en_US" << "" << "" << "";
    QTest::newRow("no entry") << "nothing" << "Nothing" << "en_US" << "" << "" << "";
    // Two empty names must not match an entry that merely lacks a field.
    QTest::newRow("nothing asked") << "" << "" << "en_US" << "" << "" << "";
}

void TestDesktopApplications::findsTheEntry()
{
    QFETCH(QString, executable);
    QFETCH(QString, windowClass);
    QFETCH(QString, language);
    QFETCH(QString, entryFile);
    QFETCH(QString, name);
    QFETCH(QString, icon);

    // The language is fixed at construction, so each row needs an index of its own.
    const DesktopApplications applications(DesktopApplications::xdgDataFolders(), language);
    // One entry per desktop file ID: the user's SuperTuxKart, Painter,
    // Viewer, Text Editor and Firefox ESR (not the system's SuperTuxKart, the
    // hidden game, the link or the broken file).
    QCOMPARE(applications.size(), 5);
    const std::optional<DesktopApplication> found = applications.find(executable, windowClass);
    if (entryFile.isEmpty()) {
        // The message is built with a check on found because there is no entry to read when the
        // test passes.
        QVERIFY2(!found, qPrintable(found ? found->entryFile : QString()));
        return;
    }
    // A failed QVERIFY leaves the slot, so the lines below read found only when it holds an entry.
    QVERIFY(found);
    // Canonical paths make the comparison independent of links and of how the fixture path is
    // spelled.
    QCOMPARE(QFileInfo(found->entryFile).canonicalFilePath(),
             QFileInfo(m_fixture + QLatin1Char('/') + entryFile).canonicalFilePath());
    QCOMPARE(found->name, name);
    QCOMPARE(found->icon, icon);
}

QTEST_GUILESS_MAIN(TestDesktopApplications)
#include "tst_desktopapplications.moc"
