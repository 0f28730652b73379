/*
 * Turns the raw arguments into a CommandLine and leaves acting on it to the caller: nothing is
 * printed or run here. The arguments pass through two stages, first takeSimulateOption(), which
 * removes --simulate, then QCommandLineParser for the other global options. The checks after that
 * run in a fixed order and the first that applies decides the action: parse error, help, version,
 * preset, language, command. The registry supplies the command part of the help and tells whether
 * the command exists.
 */
#include "CommandLine.h"

#include "CommandRegistry.h"

#include "device/sim/SimulatedMousePreset.h"
#include "i18n/LanguageService.h"

#include <QCommandLineParser>

namespace pelmar::ctl {
namespace {

const QString simulateOption = QStringLiteral("--simulate");

// QCommandLineParser has no options with an optional value, so --simulate and
// --simulate=PRESET are taken out before it runs. Only arguments before the
// command are looked at; the command's own arguments are left alone.
QStringList takeSimulateOption(const QStringList &arguments, std::optional<QString> *preset)
{
    // The program name stays in front, because QCommandLineParser::parse() skips the first entry.
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    QStringList rest {arguments.value(0)};
    bool commandSeen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Without a value the option means "cable". If the option is given twice, the later one
        // overwrites the earlier.
        if (!commandSeen && argument == simulateOption) {
            *preset = QStringLiteral("cable");
            continue;
        }
        // The option name has 10 characters, so mid(11) of "--simulate=dongle" is "dongle". The
        // name is not checked here; parseCommandLine() does that after parsing.
        if (!commandSeen && argument.startsWith(simulateOption + u'=')) {
            *preset = argument.mid(simulateOption.size() + 1);
            continue;
        }
        rest << argument;
        // These two options take the next argument as their value, so it is copied along
        // unexamined. Otherwise "--device Foo --simulate" would take Foo for the command and leave
        // --simulate in the list. The form "--device=Foo" is one argument with a dash and needs no
        // such step.
        if (!commandSeen && (argument == QLatin1String("--device") || argument == QLatin1String("--lang"))) {
            if (i + 1 < arguments.size())
                rest << arguments[++i];
        } else if (!argument.startsWith(u'-')) {
            // The first argument without a leading dash that is no option's value is the command.
            // From here on everything is copied as it is.
            commandSeen = true;
        }
    }
    return rest;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const CommandRegistry &registry,
                             const QString &defaultLanguage)
{
    CommandLine line;
    const QStringList rest = takeSimulateOption(arguments, &line.options.simulate);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Read and change the mouse from the command line."));
    // Options end at the command, the same border takeSimulateOption() uses: "--json info" turns
    // JSON on, while "info --json" hands "--json" to the command as an argument.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version."));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Use the first mouse whose product name contains NAME."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Print every frame on stderr."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print results as JSON."));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Language of names: zh_CN or en_US."),
                                  QStringLiteral("LANG"));
    const QString presets = sim::SimulatedMousePreset::names().join(u'|');
    const QCommandLineOption simulateHelp(QStringLiteral("simulate"),
                                          QStringLiteral("Use the simulated mouse on its cable or receiver, or "
                                                         "a simulated model of another name "
                                                         "(--simulate[=%1]); it keeps its memory "
                                                         "in the data folder.").arg(presets));
    parser.addOptions({help, version, device, trace, json, lang});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (below)."));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."),
                                 QStringLiteral("[arguments...]"));

    QCommandLineParser helpParser; // the help also lists --simulate
    helpParser.setApplicationDescription(parser.applicationDescription());
    helpParser.addOptions({help, version, simulateHelp, device, trace, json, lang});
    helpParser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (below)."));
    helpParser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."),
                                     QStringLiteral("[arguments...]"));
    // Built before parsing, so that the help and every usage error below carry it.
    line.helpText = helpParser.helpText() + u'\n' + registry.helpText();

    // Returns a copy of the line with the help text and whatever options were filled in so far.
    auto usage = [&line](const QString &error) {
        line.action = CommandLine::Action::UsageError;
        line.error = error;
        return line;
    };

    if (!parser.parse(rest))
        return usage(parser.errorText());
    // Help is decided before the values are checked, so "--help --lang=xx" still shows the help.
    // An option the parser does not know has already failed above.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    // CtlContext::setUpDevices() relies on this check and only asserts that the preset exists.
    if (line.options.simulate && !sim::SimulatedMousePreset::byName(*line.options.simulate))
        return usage(QStringLiteral("--simulate takes %1, not \"%2\"")
                         .arg(sim::SimulatedMousePreset::names().join(QStringLiteral(", ")), *line.options.simulate));

    line.options.deviceName = parser.value(device);
    line.options.trace = parser.isSet(trace);
    line.options.json = parser.isSet(json);
    // The default language goes through the same check as a typed one.
    line.options.lang = parser.isSet(lang) ? parser.value(lang) : defaultLanguage;
    if (line.options.lang != LanguageService::chinese && line.options.lang != LanguageService::english)
        return usage(QStringLiteral("--lang takes zh_CN or en_US, not \"%1\"").arg(line.options.lang));

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usage(QStringLiteral("no command given"));
    // For "upload-macros a.json" the command is "upload-macros" and the arguments are the list
    // holding "a.json".
    line.command = positional.first();
    line.arguments = positional.mid(1);
    if (!registry.find(line.command))
        return usage(QStringLiteral("unknown command \"%1\"").arg(line.command));
    return line;
}

} // namespace pelmar::ctl
