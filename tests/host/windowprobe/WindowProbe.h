#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace pelmar {

class Host;
class HomeScreenModel;
class Router;
class SettingsPageModel;

// Watches and drives the window of a Host for the kernel tests, which have
// no screen: prints one line on standard output per change they wait for,
// and takes one command per line on standard input. It acts only through
// the calls the window's own controls make.
//
// Printed:
//   page home | page settings <product name> | page notfound
//   home <JSON list of the cards' product names>
//   chooser open <devices offered> | chooser closed
//   settings connected <device name> | settings disconnected
//   battery <JSON list of {name, level, charging}>
//   done <command>      the command was carried out
//   error <command>: <why>
// Commands:
//   home-idle                done when no listing of the home screen is due
//   add                      the home screen's add-device button
//   pick <row>               check one row of the device chooser and accept
//   open <product name>      the card's action on the home screen
//   settings-read            done once the settings page has the settings block
//   tab <key>                a tab of the settings page
//   dpi <level> <value>      the DPI tab: select a level, type a value
//   wakeup <code>            the performance tab's wake-up choice
//   battery-every <ms>       the battery watch's query interval
class WindowProbe : public QObject
{
    Q_OBJECT

public:
    explicit WindowProbe(Host &host, QObject *parent = nullptr);

private slots:
    void onPageChanged();

private:
    void readCommands();
    void run(const QString &line);
    QString carryOut(const QString &command, const QString &argument);
    void printBattery();
    static void print(const QString &line);

    Host &m_host;
    QQuickWindow *m_window = nullptr;
    Router *m_router = nullptr;
    QPointer<HomeScreenModel> m_home;
    QPointer<SettingsPageModel> m_settings;
    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace pelmar
