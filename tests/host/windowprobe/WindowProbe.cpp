/*
 * Lets a test in another process drive the real window and watch it over standard input and
 * output. Commands arrive one per line, are carried out through the models of the current page,
 * and are answered with "done" or "error" and the command. Changes of page, mouse list, chooser,
 * connection and battery are printed as lines of their own as they happen. A page change looks up
 * the models anew, and the commands depend on them. "done" means that the call was made, not that
 * its effect has reached the mouse.
 */
#include "WindowProbe.h"

#include "dpi/DpiScreenModel.h"
#include "home/HomeScreenModel.h"
#include "host/Host.h"
#include "performance/PerformanceModel.h"
#include "router/Router.h"
#include "session/BatteryWatch.h"
#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>

#include <chrono>

#include <unistd.h>

namespace pelmar {

namespace {

// Read by name through the property system. Gives null while the window has no page.
QQuickItem *currentPage(QQuickWindow *window)
{
    return window->property("currentPage").value<QQuickItem *>();
}

} // namespace

WindowProbe::WindowProbe(Host &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_window(host.mainWindow())
    , m_router(m_window->findChild<Router *>(QStringLiteral("router")))
    , m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    // The window's "currentPage" follows the page view: a new page object for
    // every navigation.
    const QMetaObject *windowType = m_window->metaObject();
    // The property is known by name at run time, so its notify signal comes from the meta-object.
    // Connecting it this way needs a QMetaMethod on the receiving side too, so onPageChanged() has
    // to stay a slot without parameters.
    const QMetaProperty page = windowType->property(windowType->indexOfProperty("currentPage"));
    connect(m_window, page.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("onPageChanged()")));
    connect(&m_input, &QSocketNotifier::activated, this, &WindowProbe::readCommands);
    connect(&m_host.batteryWatch(), &BatteryWatch::changed, this, &WindowProbe::printBattery);
    // The page already shown has sent no signal to this object, so it is reported by hand.
    onPageChanged();
}

void WindowProbe::onPageChanged()
{
    QQuickItem *page = currentPage(m_window);
    if (!page)
        return; // the previous page is gone, the next one not yet made
    switch (m_router->page()) {
    case Router::Page::Home: print(QStringLiteral("page home")); break;
    case Router::Page::Settings: print(QStringLiteral("page settings ") + m_router->productName()); break;
    case Router::Page::NotFound: print(QStringLiteral("page notfound")); break;
    }

    // Null on a page without a home screen model; carryOut() takes that to mean that the home
    // commands are not available.
    m_home = page->findChild<HomeScreenModel *>();
    if (m_home) {
        const auto printCards = [home = m_home] {
            QJsonArray names;
            for (const QVariant &device : home->devices())
                names.append(device.toMap().value(QStringLiteral("productName")).toString());
            print(QStringLiteral("home ") + QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
        };
        connect(m_home, &HomeScreenModel::devicesChanged, this, printCards);
        // Prints the list as it stands, since devicesChanged reports later changes alone. Two mice
        // give a line such as home ["A","B"].
        printCards();
        DeviceChooserModel *chooser = m_home->chooser();
        connect(chooser, &DeviceChooserModel::openChanged, this, [chooser] {
            print(chooser->isOpen() ? QStringLiteral("chooser open %1").arg(chooser->count())
                                    : QStringLiteral("chooser closed"));
        });
    }

    m_settings = page->findChild<SettingsPageModel *>();
    // The model may be there without a session, for instance on a page that has none to show, so
    // both are checked before connecting.
    if (m_settings && m_settings->session()) {
        DeviceSession *session = m_settings->session();
        const auto printConnection = [session] {
            print(session->hasConnectedMouse() ? QStringLiteral("settings connected ") + session->deviceName()
                                               : QStringLiteral("settings disconnected"));
        };
        connect(session, &DeviceSession::connectedMouseChanged, this, printConnection);
        // The page may have connected while it was made.
        if (session->hasConnectedMouse())
            printConnection();
    }
}

// Called when standard input has something to read. A read may end in the middle of a command, so
// the rest waits in m_pending: "tab d" followed by "pi\nadd\n" runs "tab dpi" and then "add".
void WindowProbe::readCommands()
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        // At the end of input the descriptor stays readable, so the notifier would fire again and
        // again if it were left on.
        m_input.setEnabled(false); // the test has closed its end
        return;
    }
    m_pending.append(buffer, got);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // Decoded one whole line at a time, so a character of several bytes that was split between
        // two reads comes out intact.
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

// Cuts at the first space alone, so an argument may hold spaces itself: "open USB DONGLE" gives
// the command "open" and the argument "USB DONGLE".
void WindowProbe::run(const QString &line)
{
    const qsizetype space = line.indexOf(u' ');
    const QString command = space < 0 ? line : line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1);
    const QString error = carryOut(command, argument);
    // Both values go into one arg() call, so a percent sign with a digit in the command is not
    // taken for a place to fill.
    print(error.isEmpty() ? QStringLiteral("done ") + line : QStringLiteral("error %1: %2").arg(line, error));
}

// Returns an empty string on success, otherwise the reason. The order matters: the home and
// battery commands come first, then the conditions shared by the settings commands, then those
// commands. A misspelt command on the home screen therefore gets "not on a settings page", as does
// one with the wrong number of words.
QString WindowProbe::carryOut(const QString &command, const QString &argument)
{
    const QStringList words = argument.split(u' ', Qt::SkipEmptyParts);
    QQuickItem *page = currentPage(m_window);
    if (command == QLatin1String("open")) {
        if (!m_home)
            return QStringLiteral("not on the home screen");
        m_home->openDevice(argument);
        return {};
    }
    if (command == QLatin1String("home-idle")) {
        if (!m_home)
            return QStringLiteral("not on the home screen");
        // Changes nothing. A test can repeat it until the answer is "done" and then knows that no
        // listing is due.
        return m_home->isRefreshPending() ? QStringLiteral("a listing is due") : QString();
    }
    if (command == QLatin1String("add")) {
        if (!m_home)
            return QStringLiteral("not on the home screen");
        m_home->addDevice();
        return {};
    }
    if (command == QLatin1String("pick") && words.size() == 1) {
        if (!m_home || !m_home->chooser()->isOpen())
            return QStringLiteral("the device chooser is not open");
        m_home->chooser()->setChecked(words[0].toInt(), true);
        m_home->chooser()->accept();
        return {};
    }
    if (command == QLatin1String("battery-every") && words.size() == 1) {
        // In milliseconds. Works on whichever page is shown, as it stands before the settings
        // conditions.
        m_host.batteryWatch().setQueryInterval(std::chrono::milliseconds(words[0].toInt()));
        return {};
    }
    if (!m_settings || !page)
        return QStringLiteral("not on a settings page");
    if (!m_settings->session()->hasConnectedMouse())
        return QStringLiteral("the settings page has no mouse");
    // A question a test can repeat until the settings block is there; the commands after it need
    // that block.
    if (command == QLatin1String("settings-read")) {
        return m_settings->session()->mouseConfigInfo() ? QString()
                                                        : QStringLiteral("the settings block is not read yet");
    }
    if (!m_settings->session()->mouseConfigInfo())
        return QStringLiteral("the settings block is not read yet");
    if (command == QLatin1String("tab") && words.size() == 1) {
        m_settings->selectTab(words[0]);
        return {};
    }
    if (command == QLatin1String("dpi") && words.size() == 2) {
        auto *dpi = page->findChild<DpiScreenModel *>();
        if (!dpi)
            return QStringLiteral("no DPI tab");
        // The level is chosen first because commitValue() is given no level: "dpi 2 800" selects
        // level 2 and then commits 800.
        dpi->selectLevel(words[0].toInt());
        dpi->commitValue(words[1].toDouble());
        return {};
    }
    if (command == QLatin1String("wakeup") && words.size() == 1) {
        auto *performance = page->findChild<PerformanceModel *>();
        if (!performance)
            return QStringLiteral("no performance tab");
        // Reported as an error, so that the test does not wait for a write that was not going to
        // happen.
        if (!performance->canWrite())
            return QStringLiteral("the performance tab cannot write");
        performance->chooseWakeup(words[0].toInt());
        return {};
    }
    return QStringLiteral("unknown command");
}

void WindowProbe::printBattery()
{
    QJsonArray mice;
    for (const BatteryWatch::Mouse &mouse : m_host.batteryWatch().mice()) {
        // A level not yet known is written as null, not as 0. Qt sorts the keys, so an entry reads
        // {"charging":false,"level":57,"name":"USB DONGLE"}.
        mice.append(QJsonObject{{QStringLiteral("name"), mouse.name},
                                {QStringLiteral("level"), mouse.level ? QJsonValue(*mouse.level) : QJsonValue()},
                                {QStringLiteral("charging"), mouse.charging}});
    }
    print(QStringLiteral("battery ") + QString::fromUtf8(QJsonDocument(mice).toJson(QJsonDocument::Compact)));
}

void WindowProbe::print(const QString &line)
{
    // Qt::endl flushes. Through a pipe the line could otherwise sit in a buffer while the test
    // waits for it.
    QTextStream(stdout) << line << Qt::endl;
}

} // namespace pelmar
