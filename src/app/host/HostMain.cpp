#include "host/HostMain.h"

#include "common/AppInfo.h"
#include "host/FontWarmUp.h"
#include "host/Host.h"
#include "host/HostOptions.h"
#include "host/RendererChoice.h"
#include "host/SingleInstance.h"
#include "host/StartupTrace.h"
#include "host/Tray.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QTextStream>

namespace pelmar {

int hostMain(int argc, char *argv[], const std::function<void(Host &)> &attach)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    StartupTrace::start();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const HostOptions options = HostOptions::parse(arguments);
    if (options.exitCode)
        return *options.exitCode;
    StartupTrace::step("options parsed");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(AppInfo::productName));
    QApplication::setApplicationVersion(QLatin1String(AppInfo::version));
    QApplication::setOrganizationDomain(QLatin1String(AppInfo::organizationDomain));
    QGuiApplication::setDesktopFileName(QLatin1String(AppInfo::identifier));

    // A later start hands over to the running instance before any window exists.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::Secondary)
        return instance.handOver(QDir::currentPath(), QApplication::arguments()) ? 0 : 1;
    StartupTrace::step("single instance checked");
    const FontWarmUp fontWarmUp;

    applyRendererChoice(options.renderer);
    StartupTrace::step("renderer chosen");

    QGuiApplication::setWindowIcon(QIcon(Tray::defaultImagePath));

    Host host(options);
    QObject::connect(&instance, &SingleInstance::secondStart, &host, &Host::activateMainWindow);

    QString error;
    if (!host.createWindow(&error)) {
        QTextStream(stderr) << Host::fatalMessage(error) << Qt::endl;
        return Host::setupFailedExitCode;
    }
    // The tray, close-to-hide and the battery watch show nothing in the
    // window, and asking the desktop for a tray is a round trip on the
    // session bus: all of it waits for the first frame.
    host.runAfterFirstFrame([&host] {
        QString setUpError;
        if (!host.setUp(&setUpError)) {
            QTextStream(stderr) << Host::fatalMessage(setUpError) << Qt::endl;
            QCoreApplication::exit(Host::setupFailedExitCode);
        }
    });

    // Start-up measurement: "1" prints the time to the first frame, "quit"
    // also ends the program there.
    const QString reportFirstFrame = qEnvironmentVariable("PELMAR_REPORT_FIRST_FRAME");
    if (reportFirstFrame == QLatin1String("1") || reportFirstFrame == QLatin1String("quit"))
        host.reportFirstFrame(sinceStart, reportFirstFrame == QLatin1String("quit"));
    if (qEnvironmentVariable("PELMAR_REPORT_FPS") == QLatin1String("1"))
        host.reportFrameRate();

    if (attach)
        attach(host);
    return QApplication::exec();
}

} // namespace pelmar
