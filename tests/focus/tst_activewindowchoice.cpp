// Which source a desktop gets, and how a process's executable is named.
#include "focus/ActiveWindowSources.h"
#include "focus/ProcessIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Kind = ActiveWindowSourceKind;

// Checks how a desktop session is mapped to a window source and how a process is mapped to an
// executable name. One table of session facts goes through chooseActiveWindowSource(); the other
// builds a throwaway process folder and passes it to pelmar::executableName(). In both, a _data
// slot fills named columns and the slot without that suffix runs once per row, fetching by the
// same names. The metatype declaration lets Kind be such a column.
Q_DECLARE_METATYPE(Kind)

class TestActiveWindowChoice : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void nullSourceSaysSo();
    void executableName_data();
    void executableName();
};

void TestActiveWindowChoice::choice_data()
{
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("x11");
    QTest::addColumn<bool>("kwin");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("X11 session") << "x11" << "XFCE" << false << true << false << Kind::X11;
    QTest::newRow("Plasma on X11") << "x11" << "KDE" << false << true << true << Kind::X11;
    QTest::newRow("X server without a session type") << "" << "" << false << true << false << Kind::X11;
    QTest::newRow("Plasma on Wayland") << "wayland" << "KDE" << true << true << true << Kind::KWin;
    QTest::newRow("Plasma on Wayland, desktop list") << "wayland" << "foo:kde" << true << true << true << Kind::KWin;
    // An X server is there too (x11 is true), yet the answer is None: in a Wayland session it does
    // not stand in for a missing KWin.
    QTest::newRow("Plasma on Wayland without KWin on the bus") << "wayland" << "KDE" << true << true << false
                                                              << Kind::None;
    QTest::newRow("GNOME on Wayland, XWayland present") << "wayland" << "GNOME" << true << true << false << Kind::None;
    // With no session type given, the Wayland display alone rules out X11, although an X server is
    // present.
    QTest::newRow("Wayland display without a session type") << "" << "sway" << true << true << false << Kind::None;
    QTest::newRow("nothing") << "" << "" << false << false << false << Kind::None;
    QTest::newRow("tty") << "tty" << "" << false << false << false << Kind::None;
}

void TestActiveWindowChoice::choice()
{
    QFETCH(QString, sessionType);
    QFETCH(QString, desktop);
    QFETCH(bool, wayland);
    QFETCH(bool, x11);
    QFETCH(bool, kwin);
    QFETCH(Kind, kind);
    // The braces fill the argument by position, and three bools stand side by side, so a changed
    // order would still compile.
    QCOMPARE(chooseActiveWindowSource({sessionType, desktop, wayland, x11, kwin}), kind);
}

void TestActiveWindowChoice::nullSourceSaysSo()
{
    // Kind::None still yields an object whose start() succeeds, so it can be used like the other
    // sources.
    const std::unique_ptr<ActiveWindowSource> source = makeActiveWindowSource(Kind::None);
    QVERIFY(!source->tellsActiveWindow());
    QVERIFY(source->start());
    QVERIFY(!source->current().isKnown());
}

void TestActiveWindowChoice::executableName_data()
{
    QTest::addColumn<QString>("exeTarget"); // empty: no readable link
    QTest::addColumn<QByteArray>("comm");   // empty: no comm file
    QTest::addColumn<QString>("name");
    QTest::newRow("the link's file name") << "/usr/games/bin/game-bin" << QByteArray("game-bin\n") << "game-bin";
    // Linux adds " (deleted)" to the link's target once the file is gone; the suffix must not end
    // up in the name.
    QTest::newRow("replaced while it runs") << "/usr/bin/editor (deleted)" << QByteArray() << "editor";
    QTest::newRow("comm when the link is not readable") << "" << QByteArray("wine64-preload\n") << "wine64-preload";
    QTest::newRow("nothing readable") << "" << QByteArray() << "";
}

void TestActiveWindowChoice::executableName()
{
    QFETCH(QString, exeTarget);
    QFETCH(QByteArray, comm);
    QFETCH(QString, name);
    QTemporaryDir proc;
    QVERIFY(QDir(proc.path()).mkpath(QStringLiteral("4242")));
    const QString process = proc.filePath(QStringLiteral("4242"));
    // The link may dangle: its target need not exist on the test machine, so the name has to come
    // from the link's text.
    if (!exeTarget.isEmpty())
        QVERIFY(QFile::link(exeTarget, process + QStringLiteral("/exe")));
    // The file closes at the end of this block, which flushes the text before executableName()
    // reads it.
    if (!comm.isEmpty()) {
        QFile file(process + QStringLiteral("/comm"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(comm);
    }
    // The pelmar:: prefix is needed because the test slot of the same name hides the function
    // here.
    QCOMPARE(pelmar::executableName(4242, proc.path()), name);
    QCOMPARE(pelmar::executableName(0, proc.path()), QString());
    // This process, from the real /proc.
    QCOMPARE(pelmar::executableName(QCoreApplication::applicationPid()),
             QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QTEST_GUILESS_MAIN(TestActiveWindowChoice)
#include "tst_activewindowchoice.moc"
