#include "common/AppInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmarctl"));
    QCoreApplication::setApplicationVersion(QLatin1String(pelmar::AppInfo::version));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Read and change the mouse from the command line."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    return 0;
}
