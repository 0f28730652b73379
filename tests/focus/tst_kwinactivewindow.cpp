// The KWin source against a stand-in for KWin's scripting interface on a bus
// of the test's own. The stand-in runs the script it is given in a JavaScript
// engine, with a workspace object that the test drives and a callDBus that
// calls over the bus, as KWin does.
#include "focus/KWinActiveWindowSource.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pelmar;

namespace {

// KWin 6 names windows "windows"; KWin 5 "clients".
class Workspace6 : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant activeWindow MEMBER active)

public:
    QVariant active;
    QVariantList windows;

    Q_INVOKABLE QVariantList windowList() const { return windows; }

signals:
    void windowActivated(const QVariant &window);
};

class Workspace5 : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant activeClient MEMBER active)

public:
    QVariant active;
    QVariantList windows;

    Q_INVOKABLE QVariantList clientList() const { return windows; }

signals:
    void clientActivated(const QVariant &window);
};

QVariantMap window(qint64 pid, const QString &resourceClass)
{
    return {{QStringLiteral("pid"), pid}, {QStringLiteral("resourceClass"), resourceClass}};
}

// A window as KWin hands it to scripts, whose class may come after it is shown.
class StandInWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 pid MEMBER pid CONSTANT)
    Q_PROPERTY(QString resourceClass MEMBER resourceClass NOTIFY windowClassChanged)

public:
    qint64 pid = 0;
    QString resourceClass;

    // The script's engine must not take it.
    QVariant asScriptValue()
    {
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
        return QVariant::fromValue(static_cast<QObject *>(this));
    }
    void changeClass(const QString &windowClass)
    {
        resourceClass = windowClass;
        emit windowClassChanged();
    }

signals:
    void windowClassChanged();
};

// A /proc of processes that name their executables only by `comm`.
struct FakeProcesses
{
    QTemporaryDir root;

    bool add(qint64 pid, const QByteArray &comm)
    {
        const QString folder = root.filePath(QString::number(pid));
        QFile file(folder + QStringLiteral("/comm"));
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(comm + '\n') > 0;
    }
};

// callDBus as KWin offers it to scripts: service, path, interface, method,
// then the method's arguments.
class DBusBridge : public QObject
{
    Q_OBJECT

public:
    explicit DBusBridge(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    Q_INVOKABLE void call(const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(arguments.value(0).toString(), arguments.value(1).toString(),
                                                              arguments.value(2).toString(), arguments.value(3).toString());
        message.setArguments(arguments.mid(4));
        m_bus.asyncCall(message);
    }

private:
    QDBusConnection m_bus;
};

class StandInScript : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")

public:
    std::function<void()> onRun;

public slots:
    Q_SCRIPTABLE void run() { onRun(); }
};

// org.kde.KWin's /Scripting.
class StandInKWin : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

public:
    StandInKWin(QDBusConnection bus, bool kwin6)
        : m_bus(bus)
        , m_kwin6(kwin6)
        , m_bridge(bus)
    {
        if (kwin6)
            m_workspace = std::make_unique<Workspace6>();
        else
            m_workspace = std::make_unique<Workspace5>();
        m_engine.globalObject().setProperty(QStringLiteral("workspace"), m_engine.newQObject(m_workspace.get()));
        m_engine.globalObject().setProperty(QStringLiteral("bridge"), m_engine.newQObject(&m_bridge));
        m_engine.evaluate(QStringLiteral("function callDBus() { bridge.call(Array.prototype.slice.call(arguments)); }"));
        QJSEngine::setObjectOwnership(&m_bridge, QJSEngine::CppOwnership);
        QJSEngine::setObjectOwnership(m_workspace.get(), QJSEngine::CppOwnership);
    }

    void setActive(const QVariantMap &window)
    {
        m_workspace->setProperty(m_kwin6 ? "activeWindow" : "activeClient", window);
    }
    void setWindows(const QVariantList &windows)
    {
        if (m_kwin6)
            static_cast<Workspace6 *>(m_workspace.get())->windows = windows;
        else
            static_cast<Workspace5 *>(m_workspace.get())->windows = windows;
    }
    void activate(const QVariant &window)
    {
        if (m_kwin6)
            emit static_cast<Workspace6 *>(m_workspace.get())->windowActivated(window);
        else
            emit static_cast<Workspace5 *>(m_workspace.get())->clientActivated(window);
    }

    bool refuse = false;
    QStringList unloaded;
    QString scriptText;
    QJSValue lastResult;
    int runs = 0;

public slots:
    Q_SCRIPTABLE int loadScript(const QString &path, const QString &pluginName)
    {
        if (refuse)
            return -1;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        scriptText = QString::fromUtf8(file.readAll());
        m_pluginName = pluginName;
        auto *script = new StandInScript;
        script->setParent(this);
        const QString text = scriptText;
        script->onRun = [this, text] {
            lastResult = m_engine.evaluate(text);
            ++runs;
        };
        // Every script loaded gets a number of its own, as in KWin.
        const int id = m_nextId++;
        const QString path5 = QLatin1Char('/') + QString::number(id);
        const QString path6 = QStringLiteral("/Scripting/Script") + QString::number(id);
        m_bus.registerObject(m_kwin6 ? path6 : path5, script, QDBusConnection::ExportScriptableSlots);
        return id;
    }
    Q_SCRIPTABLE bool unloadScript(const QString &pluginName)
    {
        unloaded.append(pluginName);
        return pluginName == m_pluginName;
    }

private:
    QDBusConnection m_bus;
    bool m_kwin6;
    std::unique_ptr<QObject> m_workspace;
    DBusBridge m_bridge;
    QJSEngine m_engine;
    QString m_pluginName;
    int m_nextId = 7;
};

} // namespace

class TestKWinActiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsKWin_data();
    void followsKWin();
    void reportsAgainWhenTheClassComesLate_data();
    void reportsAgainWhenTheClassComesLate();
    void listsOpenWindows_data();
    void listsOpenWindows();
    void refusedScriptIsReported();
    void scriptQuotesItsTarget();

private:
    QDBusConnection connection(const QString &name) { return QDBusConnection::connectToBus(m_address, name); }

    QProcess m_bus;
    QString m_address;
    int m_connections = 0;
};

void TestKWinActiveWindow::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    QVERIFY2(!daemon.isEmpty(), "dbus-daemon is needed (scripts/deps.sh)");
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    QVERIFY(!m_address.isEmpty());
}

void TestKWinActiveWindow::cleanupTestCase()
{
    m_bus.terminate();
    m_bus.waitForFinished();
}

void TestKWinActiveWindow::followsKWin_data()
{
    QTest::addColumn<bool>("kwin6");
    QTest::newRow("KWin 6: windows, /Scripting/ScriptN") << true;
    QTest::newRow("KWin 5: clients, /N") << false;
}

void TestKWinActiveWindow::followsKWin()
{
    QFETCH(bool, kwin6);
    const QString suffix = QString::number(++m_connections);
    QDBusConnection kwinBus = connection(QStringLiteral("kwin") + suffix);
    QDBusConnection ourBus = connection(QStringLiteral("pelmar") + suffix);
    QVERIFY(kwinBus.isConnected() && ourBus.isConnected());

    QVERIFY(!KWinActiveWindowSource::isAvailable(ourBus));
    StandInKWin kwin(kwinBus, kwin6);
    QVERIFY(kwinBus.registerObject(KWinActiveWindowSource::scriptingPath, &kwin, QDBusConnection::ExportScriptableSlots));
    QVERIFY(kwinBus.registerService(KWinActiveWindowSource::kwinService));
    QVERIFY(KWinActiveWindowSource::isAvailable(ourBus));

    const qint64 ownPid = QCoreApplication::applicationPid();
    const QString ownExecutable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    kwin.setActive(window(ownPid, QStringLiteral("tests")));
    {
        KWinActiveWindowSource source(ourBus);
        QSignalSpy loaded(&source, &KWinActiveWindowSource::loadFinished);
        QVERIFY(source.start());
        QTRY_COMPARE(loaded.size(), 1);
        QVERIFY(loaded.at(0).at(0).toBool());
        QVERIFY2(!kwin.lastResult.isError(), qPrintable(kwin.lastResult.toString()));
        // A copy an earlier run left is unloaded first.
        QCOMPARE(kwin.unloaded, QStringList{KWinActiveWindowSource::pluginName});

        // The script reports the window in front at once, then every change.
        QTRY_COMPARE(source.current().windowClass, QStringLiteral("tests"));
        QCOMPARE(source.current().pid, ownPid);
        QCOMPARE(source.current().executable, ownExecutable);

        QSignalSpy changes(&source, &ActiveWindowSource::activeWindowChanged);
        kwin.activate(window(ownPid, QStringLiteral("krita")));
        QTRY_COMPARE(source.current().windowClass, QStringLiteral("krita"));
        QCOMPARE(changes.size(), 1);

        // No window (the desktop itself).
        kwin.activate(QVariant());
        QTRY_VERIFY(!source.current().isKnown());
        QCOMPARE(changes.size(), 2);
    }
    // The script goes with the source.
    QTRY_COMPARE(kwin.unloaded.size(), 2);
    kwinBus.unregisterService(KWinActiveWindowSource::kwinService);
    kwinBus.unregisterObject(KWinActiveWindowSource::scriptingPath);
}

void TestKWinActiveWindow::reportsAgainWhenTheClassComesLate_data()
{
    followsKWin_data();
}

void TestKWinActiveWindow::reportsAgainWhenTheClassComesLate()
{
    QFETCH(bool, kwin6);
    const QString suffix = QString::number(++m_connections);
    QDBusConnection kwinBus = connection(QStringLiteral("kwin") + suffix);
    QDBusConnection ourBus = connection(QStringLiteral("pelmar") + suffix);
    StandInKWin kwin(kwinBus, kwin6);
    QVERIFY(kwinBus.registerObject(KWinActiveWindowSource::scriptingPath, &kwin, QDBusConnection::ExportScriptableSlots));
    QVERIFY(kwinBus.registerService(KWinActiveWindowSource::kwinService));
    const qint64 ownPid = QCoreApplication::applicationPid();
    kwin.setActive(window(ownPid, QStringLiteral("tests")));

    KWinActiveWindowSource source(ourBus);
    QSignalSpy loaded(&source, &KWinActiveWindowSource::loadFinished);
    QVERIFY(source.start());
    QTRY_COMPARE(loaded.size(), 1);
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("tests"));

    StandInWindow late;
    late.pid = ownPid;
    kwin.activate(late.asScriptValue());
    QTRY_VERIFY(source.current().windowClass.isEmpty());
    QCOMPARE(source.current().pid, ownPid);

    // Told while it stays in front.
    late.changeClass(QStringLiteral("lategame"));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("lategame"));
    QVERIFY2(!kwin.lastResult.isError(), qPrintable(kwin.lastResult.toString()));

    // Once another window is in front, its class changes tell nothing: the
    // script's calls arrive in order, so one would come before the next window's.
    QSignalSpy changes(&source, &ActiveWindowSource::activeWindowChanged);
    kwin.activate(window(ownPid, QStringLiteral("krita")));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("krita"));
    late.changeClass(QStringLiteral("latelevel"));
    kwin.activate(window(ownPid, QStringLiteral("editor")));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("editor"));
    QCOMPARE(changes.size(), 2);

    kwinBus.unregisterService(KWinActiveWindowSource::kwinService);
    kwinBus.unregisterObject(KWinActiveWindowSource::scriptingPath);
}

void TestKWinActiveWindow::listsOpenWindows_data()
{
    followsKWin_data();
}

void TestKWinActiveWindow::listsOpenWindows()
{
    QFETCH(bool, kwin6);
    const QString suffix = QString::number(++m_connections);
    QDBusConnection kwinBus = connection(QStringLiteral("kwin") + suffix);
    QDBusConnection ourBus = connection(QStringLiteral("pelmar") + suffix);
    StandInKWin kwin(kwinBus, kwin6);
    QVERIFY(kwinBus.registerObject(KWinActiveWindowSource::scriptingPath, &kwin, QDBusConnection::ExportScriptableSlots));
    QVERIFY(kwinBus.registerService(KWinActiveWindowSource::kwinService));

    // Processes that name themselves by `comm` only.
    FakeProcesses processes;
    const qint64 notes = 4101;
    const qint64 paint = 4102;
    const qint64 other = 4103;
    QVERIFY(processes.add(notes, "notes-bin") && processes.add(paint, "paint-bin") && processes.add(other, "other-bin"));
    QVariantMap panel = window(notes, QStringLiteral("plasmashell"));
    panel.insert(QStringLiteral("normalWindow"), false);
    QVariantMap switcher = window(notes, QStringLiteral("switcher"));
    switcher.insert(QStringLiteral("normalWindow"), true);
    switcher.insert(QStringLiteral("skipTaskbar"), true);
    QVariantMap editor = window(paint, QStringLiteral("krita"));
    editor.insert(QStringLiteral("normalWindow"), true);
    // One application's three windows (one with a class of its own), a
    // panel, a window off the task bar, one with no process and no class;
    // then three programs whose windows have one class: two executables and
    // one whose process KWin does not give.
    kwin.setWindows({window(notes, QStringLiteral("notes")), window(notes, QStringLiteral("notes")),
                     window(notes, QStringLiteral("notes-settings")), panel, switcher, window(0, QString()), editor,
                     window(other, QStringLiteral("krita")), window(0, QStringLiteral("Krita"))});

    KWinActiveWindowSource source(ourBus, processes.root.path());
    // Before it is started nothing can answer.
    QVERIFY(QCoro::waitFor(source.openWindows()).isEmpty());
    QSignalSpy loaded(&source, &KWinActiveWindowSource::loadFinished);
    QVERIFY(source.start());
    QTRY_COMPARE(loaded.size(), 1);
    const int runsBefore = kwin.runs;

    const QList<ActiveWindow> windows = QCoro::waitFor(source.openWindows());
    QVERIFY2(!kwin.lastResult.isError(), qPrintable(kwin.lastResult.toString()));
    QCOMPARE(kwin.runs, runsBefore + 1);
    QCOMPARE(windows, (QList<ActiveWindow>{{notes, QStringLiteral("notes-bin"), QStringLiteral("notes")},
                                           {paint, QStringLiteral("paint-bin"), QStringLiteral("krita")},
                                           {other, QStringLiteral("other-bin"), QStringLiteral("krita")},
                                           {0, {}, QStringLiteral("Krita")}}));
    // The one-shot script is taken away again (after the copy a crash could have left).
    QTRY_COMPARE(kwin.unloaded.count(KWinActiveWindowSource::listPluginName), 2);

    // Asked again, the list is read afresh; a question asked while one is in flight gets its answer too.
    kwin.setWindows({editor});
    auto first = source.openWindows();
    auto second = source.openWindows();
    const QList<ActiveWindow> firstAnswer = QCoro::waitFor(std::move(first));
    const QList<ActiveWindow> secondAnswer = QCoro::waitFor(std::move(second));
    QCOMPARE(firstAnswer, (QList<ActiveWindow>{{paint, QStringLiteral("paint-bin"), QStringLiteral("krita")}}));
    QCOMPARE(secondAnswer, firstAnswer);
    // KWin loads a script name once, so the second question waited for the first's script.
    QCOMPARE(kwin.runs, runsBefore + 2);

    kwinBus.unregisterService(KWinActiveWindowSource::kwinService);
    kwinBus.unregisterObject(KWinActiveWindowSource::scriptingPath);
}

void TestKWinActiveWindow::refusedScriptIsReported()
{
    const QString suffix = QString::number(++m_connections);
    QDBusConnection kwinBus = connection(QStringLiteral("kwin") + suffix);
    QDBusConnection ourBus = connection(QStringLiteral("pelmar") + suffix);
    StandInKWin kwin(kwinBus, true);
    kwin.refuse = true;
    QVERIFY(kwinBus.registerObject(KWinActiveWindowSource::scriptingPath, &kwin, QDBusConnection::ExportScriptableSlots));
    QVERIFY(kwinBus.registerService(KWinActiveWindowSource::kwinService));

    KWinActiveWindowSource source(ourBus);
    QSignalSpy loaded(&source, &KWinActiveWindowSource::loadFinished);
    QVERIFY(source.start());
    QTRY_COMPARE(loaded.size(), 1);
    QVERIFY(!loaded.at(0).at(0).toBool());
    QVERIFY(!source.current().isKnown());
    // Nor is there a list of windows, and the question does not wait for one.
    QVERIFY(QCoro::waitFor(source.openWindows()).isEmpty());
    kwinBus.unregisterService(KWinActiveWindowSource::kwinService);
    kwinBus.unregisterObject(KWinActiveWindowSource::scriptingPath);
}

void TestKWinActiveWindow::scriptQuotesItsTarget()
{
    // A bus name is put into the scripts as a JavaScript string, whatever it holds.
    const QString service = QStringLiteral(":1.5\"); evil(\"");
    for (const QString &script : {KWinActiveWindowSource::script(service), KWinActiveWindowSource::listScript(service, service)}) {
        QVERIFY(script.contains(QStringLiteral("\":1.5\\\"); evil(\\\"\"")));
        QJSEngine engine;
        // The script parses.
        QJSValue parsed = engine.evaluate(QStringLiteral("(function(){ var workspace = {}; var f = function(){") + script
                                          + QStringLiteral("}; return typeof f; })()"));
        QCOMPARE(parsed.toString(), QStringLiteral("function"));
    }
}

QTEST_GUILESS_MAIN(TestKWinActiveWindow)
#include "tst_kwinactivewindow.moc"
