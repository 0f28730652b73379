/*
 * Checks the start-at-login feature from the command line down to the file on disk. Table-driven
 * cases cover parsing of the hidden option, the rule that turns it into a hidden window, and the
 * Exec line built from a program path. The remaining cases write, read back and remove a real
 * desktop entry, first through Autostart directly and then through the checkable item in the tray
 * menu. All of them share one config folder, which init() replaces before each run, so a case can
 * count on finding no entry at its start.
 */
#include "host/Autostart.h"
#include "host/AutostartItem.h"
#include "host/Host.h"
#include "host/HostOptions.h"
#include "host/Tray.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using pelmar::Autostart;
using pelmar::Host;
using pelmar::HostOptions;
using pelmar::Tray;

namespace {

// The key=value lines of a desktop entry's [Desktop Entry] group, read the
// plain way a launcher reads them.
QHash<QString, QString> desktopEntryFields(const QByteArray &text)
{
    // Lines before the first group header and those of other groups are dropped, because inGroup
    // is recomputed at each header. A key that occurs twice keeps its last value, since insert()
    // replaces. Escapes in values are left as written.
    QHash<QString, QString> fields;
    bool inGroup = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Splitting at the first equals sign keeps later ones in the value: "Exec=a --b=c" gives
        // "Exec" and "a --b=c". A line with no sign (-1) or an empty key (0) is skipped.
        if (inGroup && equals > 0)
            fields.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return fields;
}

// Looked up by object name on every use instead of being kept: a language change rebuilds the
// menu, so an earlier pointer may no longer be the item shown. Null when the menu has no such
// item.
QAction *autostartItem(const Tray &tray)
{
    return tray.menu()->findChild<QAction *>(QStringLiteral("autostart"));
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void hiddenOption_data();
    void hiddenOption();
    void startsHiddenOnlyWithATray_data();
    void startsHiddenOnlyWithATray();
    void hostKeepsTheWindowHidden_data();
    void hostKeepsTheWindowHidden();

    void execLine_data();
    void execLine();
    void enableWritesTheEntryAndDisableRemovesIt();
    void unwritableConfigFolderFailsVisibly();
    void trayItemSitsAboveQuitAndSpeaksTheMenusLanguage_data();
    void trayItemSitsAboveQuitAndSpeaksTheMenusLanguage();
    void trayItemWritesAndRemovesTheEntry();

private:
    // Assigning a new folder deletes the previous one with its contents, so entries written by one
    // case cannot leak into the next.
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestAutostart::init()
{
    // Every case gets a config home of its own: nothing reaches the user's.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Must be set before a case touches Autostart, whose entry path lies under this folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void TestAutostart::hiddenOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("plain") << QStringList{"pelmar"} << false;
    QTest::newRow("--hidden") << QStringList{"pelmar", "--hidden"} << true;
    // The option counts beside another one too, and not just directly after the program name.
    QTest::newRow("with the demo") << QStringList{"pelmar", "--demo=cable", "--hidden"} << true;
}

void TestAutostart::hiddenOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hidden);
    const HostOptions options = HostOptions::parse(arguments);
    QVERIFY(!options.exitCode);
    QCOMPARE(options.hidden, hidden);
}

void TestAutostart::startsHiddenOnlyWithATray_data()
{
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("asked, tray") << true << true << true;
    // No way back to a hidden window without a tray: shown.
    QTest::newRow("asked, no tray") << true << false << false;
    QTest::newRow("not asked, tray") << false << true << false;
    QTest::newRow("not asked, no tray") << false << false << false;
}

void TestAutostart::startsHiddenOnlyWithATray()
{
    QFETCH(bool, requested);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, hidden);
    // Called on the class without a Host, so this checks the bare rule; hostKeepsTheWindowHidden()
    // checks that a real window obeys it.
    QCOMPARE(Host::startsHidden(requested, trayAvailable), hidden);
}

void TestAutostart::hostKeepsTheWindowHidden_data()
{
    // The same four rows, and so the same column names, serve both tests.
    startsHiddenOnlyWithATray_data();
}

void TestAutostart::hostKeepsTheWindowHidden()
{
    QFETCH(bool, requested);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, hidden);
    // Declared before the host so that it is destroyed after it: the data folder outlives its
    // user.
    QTemporaryDir dataDir;
    Host::Environment environment;
    environment.trayAvailable = trayAvailable;
    environment.dataDirectory = dataDir.path();
    HostOptions options;
    options.hidden = requested;
    Host host(options, environment);
    QString error;
    QVERIFY2(host.createWindow(&error) && host.setUp(&error), qPrintable(error));
    QQuickWindow *window = host.mainWindow();
    QVERIFY(window);
    QCOMPARE(window->isVisible(), !hidden);
    // Runs the events already queued, so a show that was merely postponed would be caught by the
    // second check.
    QTest::qWait(0);
    QCOMPARE(window->isVisible(), !hidden);
    // True just for the row with both a request and a tray, so the tray is used only where the
    // environment has one.
    if (hidden) {
        // The tray brings it back as from a closed window.
        emit host.tray()->activationRequested();
        QVERIFY(window->isVisible());
    }
}

void TestAutostart::execLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("installed") << "/usr/bin/pelmar" << "pelmar --hidden";
    // The path is compared after ".." is resolved: /usr/bin/../bin/pelmar becomes /usr/bin/pelmar,
    // which is shortened to the bare name like the row above.
    QTest::newRow("installed, spelled oddly") << "/usr/bin/../bin/pelmar" << "pelmar --hidden";
    QTest::newRow("clone build") << "/home/me/src/pelmar/build/src/app/pelmar"
                                 << "/home/me/src/pelmar/build/src/app/pelmar --hidden";
    QTest::newRow("another install") << "/usr/local/bin/pelmar" << "/usr/local/bin/pelmar --hidden";
    // The quotes enclose the program alone; with --hidden inside them the launcher would look for
    // a program of that whole name.
    QTest::newRow("space") << "/home/me/my builds/pelmar" << "\"/home/me/my builds/pelmar\" --hidden";
    // Inside quotes $ is escaped for the launcher, and the backslash once more
    // for the entry's string value; % is doubled so it is no field code.
    QTest::newRow("dollar") << "/home/me/$HOME/pelmar" << "\"/home/me/\\\\$HOME/pelmar\" --hidden";
    QTest::newRow("quote") << "/home/me/a\"b/pelmar" << "\"/home/me/a\\\\\"b/pelmar\" --hidden";
    // A percent sign alone calls for no quotes, just the doubling: 100% becomes 100%%.
    QTest::newRow("percent") << "/home/me/100%/pelmar" << "/home/me/100%%/pelmar --hidden";
    // The semicolon, the spaces and the tilde lose their meaning inside the quotes and take no
    // backslash.
    QTest::newRow("semicolon") << "/tmp/a;rm -rf ~/pelmar" << "\"/tmp/a;rm -rf ~/pelmar\" --hidden";
}

void TestAutostart::execLine()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(Autostart::execLine(program), exec);
}

void TestAutostart::enableWritesTheEntryAndDisableRemovesIt()
{
    const QString path = m_config->path() + QStringLiteral("/autostart/io.pelmar.Pelmar.desktop");
    QCOMPARE(Autostart::entryPath(), path);
    QVERIFY(!Autostart::isEnabled());

    QString error;
    QVERIFY2(Autostart::setEnabled(true, &error), qPrintable(error));
    QVERIFY(Autostart::isEnabled());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    const QHash<QString, QString> fields = desktopEntryFields(text);
    QCOMPARE(fields.value("Type"), QStringLiteral("Application"));
    QCOMPARE(fields.value("Name"), QStringLiteral("Pelmar"));
    // The running program is the test itself, so the expected value is computed rather than
    // spelled out. Both sides are in escaped form, as the reader above undoes no escapes.
    QCOMPARE(fields.value("Exec"), Autostart::execLine(QCoreApplication::applicationFilePath()));
    QVERIFY(fields.value("Exec").endsWith(QLatin1String(" --hidden")));
    QCOMPARE(fields.value("Icon"), QStringLiteral("io.pelmar.Pelmar"));
    QCOMPARE(fields.value("X-GNOME-Autostart-enabled"), QStringLiteral("true"));

    // Writing again replaces the entry; it stays one entry.
    QVERIFY2(Autostart::setEnabled(true, &error), qPrintable(error));
    // A second file under another name would make this 2 and start the program twice at login.
    QCOMPARE(QDir(m_config->path() + QStringLiteral("/autostart")).entryList(QDir::Files).size(), 1);

    QVERIFY2(Autostart::setEnabled(false, &error), qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!Autostart::isEnabled());
    // Removing what is not there is no failure.
    QVERIFY2(Autostart::setEnabled(false, &error), qPrintable(error));
}

void TestAutostart::unwritableConfigFolderFailsVisibly()
{
    // "autostart" is a file here, so the folder cannot be made.
    QFile blocker(m_config->path() + QStringLiteral("/autostart"));
    // Opening for writing is what creates the file; it stays empty. A file in the way stops even
    // root, whom missing write permission would not.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    QVERIFY(!Autostart::setEnabled(true, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!Autostart::isEnabled());
}

void TestAutostart::trayItemSitsAboveQuitAndSpeaksTheMenusLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US") << "en_US" << "Start at login";
    QTest::newRow("en") << "en" << "Start at login";
    QTest::newRow("zh_CN") << "zh_CN" << "登录时启动";
}

void TestAutostart::trayItemSitsAboveQuitAndSpeaksTheMenusLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    // The lambda's own lang hides the fetched one: the item gets the language the tray passes in,
    // which is what this test is about.
    Tray tray(Tray::defaultImagePath, [](QMenu &menu, const QString &lang) { pelmar::addAutostartItem(menu, lang); });
    QVERIFY(tray.updateTrayLanguage(lang));
    const QList<QAction *> actions = tray.menu()->actions();
    // The item, a separator and Quit, in that order; an item added twice by the language update
    // would show up here.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0), autostartItem(tray));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2), tray.quitAction());
    QCOMPARE(autostartItem(tray)->text(), text);
    QVERIFY(autostartItem(tray)->isCheckable());
}

void TestAutostart::trayItemWritesAndRemovesTheEntry()
{
    Tray tray(Tray::defaultImagePath, [](QMenu &menu, const QString &lang) { pelmar::addAutostartItem(menu, lang); });
    QVERIFY(!autostartItem(tray)->isChecked());

    // trigger() acts as a click does: it flips the check mark first and then runs the handler.
    autostartItem(tray)->trigger();
    QVERIFY(autostartItem(tray)->isChecked());
    QVERIFY(QFile::exists(Autostart::entryPath()));

    // A rebuilt menu (language change) shows the entry that is there.
    QVERIFY(tray.updateTrayLanguage(QStringLiteral("en_US")));
    QVERIFY(autostartItem(tray)->isChecked());

    autostartItem(tray)->trigger();
    QVERIFY(!autostartItem(tray)->isChecked());
    QVERIFY(!QFile::exists(Autostart::entryPath()));

    // When the entry cannot be written, the item does not claim it was.
    QFile blocker(m_config->path() + QStringLiteral("/autostart"));
    // Removing the entry left its folder behind, and a file cannot take the name until that folder
    // is gone.
    QVERIFY(QDir(blocker.fileName()).removeRecursively());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The click itself checks the item, so finding it unchecked afterwards shows that the failed
    // write set it back.
    autostartItem(tray)->trigger();
    QVERIFY(!autostartItem(tray)->isChecked());
}

// The full application object is needed here, since the cases create a menu and a window.
QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
