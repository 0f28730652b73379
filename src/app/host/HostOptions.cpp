/*
 * Turns the argument list into a HostOptions value without needing an application object. Help,
 * version and each kind of wrong input print their own text and return early with exitCode set, so
 * a caller has to test exitCode before it uses the other fields. The demo model is checked first,
 * then the syntax, then help and version, and last the renderer; an early return leaves the later
 * fields at their defaults.
 */
#include "host/HostOptions.h"

#include "common/AppInfo.h"
#include "device/sim/SimulatedMousePreset.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace pelmar {

HostOptions HostOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures a wireless gaming mouse: DPI, buttons, macros and performance."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QString presets = sim::SimulatedMousePreset::names().join(u'|');
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Use the simulated mouse (--demo[=%1]: another simulated model).").arg(presets));
    parser.addOption(demoOption);
    const QCommandLineOption hiddenOption(
        QStringLiteral("hidden"),
        QStringLiteral("Start in the tray with the window hidden (shown anyway when the desktop has no tray)."));
    parser.addOption(hiddenOption);
    const QCommandLineOption rendererOption(
        QStringLiteral("renderer"),
        QStringLiteral("Scene graph: gpu, software or auto (default: PELMAR_RENDERER, else auto)."),
        QStringLiteral("name"));
    parser.addOption(rendererOption);

    HostOptions options;
    // QCommandLineParser has no options with an optional value: --demo=NAME
    // is taken out before it runs.
    QStringList rest;
    for (const QString &argument : arguments) {
        static const QString demoWithModel = QStringLiteral("--demo=");
        if (argument.startsWith(demoWithModel)) {
            // "--demo=abc" gives the model "abc". A bare "--demo" lacks the "=", so it stays in
            // the list for the parser.
            options.demo = true;
            options.demoModel = argument.mid(demoWithModel.size());
            continue;
        }
        // The program name passes through here too and has to stay first, because parse() skips
        // the first entry.
        rest.append(argument);
    }
    // "--demo=" leaves the model empty, which passes and means the standard mouse.
    if (!options.demoModel.isEmpty() && !sim::SimulatedMousePreset::byName(options.demoModel)) {
        QTextStream(stderr) << "--demo takes " << sim::SimulatedMousePreset::names().join(QStringLiteral(", "))
                            << ", not \"" << options.demoModel << "\"" << Qt::endl;
        options.exitCode = 1;
        return options;
    }
    // parse() reports a bad command line by its return value, whereas process() would end the
    // program itself.
    if (!parser.parse(rest)) {
        QTextStream(stderr) << parser.errorText() << Qt::endl;
        options.exitCode = 1;
        return options;
    }
    // addHelpOption() also registers --help-all, which the option it returns does not cover, so
    // that one is asked for by name.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser cannot name the program.
        const QString program = arguments.isEmpty() ? QStringLiteral("pelmar") : QFileInfo(arguments.first()).fileName();
        QTextStream(stdout) << parser.helpText().replace(QLatin1String("<executable_name>"), program);
        options.exitCode = 0;
        return options;
    }
    if (parser.isSet(versionOption)) {
        QTextStream(stdout) << AppInfo::productName << ' ' << AppInfo::version << Qt::endl;
        options.exitCode = 0;
        return options;
    }
    // Already true after --demo=NAME, which the parser never saw.
    options.demo = options.demo || parser.isSet(demoOption);
    options.hidden = parser.isSet(hiddenOption);
    // The variable counts only when --renderer is absent: "--renderer=auto" overrides
    // PELMAR_RENDERER=software and forces nothing.
    const QString rendererName = parser.isSet(rendererOption) ? parser.value(rendererOption)
                                                              : qEnvironmentVariable("PELMAR_RENDERER");
    const RendererRequest request = parseRendererName(rendererName);
    if (!request.valid) {
        QTextStream(stderr) << "unknown renderer \"" << rendererName << "\": use gpu, software or auto" << Qt::endl;
        options.exitCode = 1;
        return options;
    }
    options.renderer = request.renderer;
    return options;
}

} // namespace pelmar
