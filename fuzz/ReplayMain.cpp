// Runs stored inputs through a fuzz target without libFuzzer, so that every
// test run replays the seed corpus and the inputs of crashes already found.
//
//   <replay> [--known] [FILE|FOLDER]...
//
// Without arguments it replays the target's corpus and regression folders
// compiled in. Inputs of faults still open sit in a "known-faults" folder
// under the regressions; --known replays those instead.
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

QStringList filesIn(const QString &path)
{
    if (QFileInfo(path).isFile())
        return {path};
    QStringList files;
    // Only the folder itself: known faults live one level down on purpose.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pelmar::fuzz::ensureApplication();

    QStringList args = app.arguments().mid(1);
    const bool known = args.removeAll(QStringLiteral("--known")) > 0;
    const bool defaults = args.isEmpty();
    if (defaults) {
        const QString regressions = QStringLiteral(FUZZ_REGRESSION_DIR);
        args = known ? QStringList{regressions + QStringLiteral("/known-faults")}
                     : QStringList{QStringLiteral(FUZZ_CORPUS_DIR), regressions};
    }

    int replayed = 0;
    for (const QString &path : std::as_const(args)) {
        if (!QFileInfo::exists(path)) {
            if (defaults) // a target without regressions yet
                continue;
            std::fprintf(stderr, "no such input: %s\n", qPrintable(path));
            return 2;
        }
        for (const QString &file : filesIn(path)) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 2;
            }
            const QByteArray bytes = input.readAll();
            // Named before the run, so a crash shows which input caused it.
            std::fprintf(stderr, "replaying %s\n", qPrintable(file));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    std::printf("%d inputs replayed without a fault\n", replayed);
    if (replayed == 0) {
        std::fprintf(stderr, "nothing to replay\n");
        return 1;
    }
    return 0;
}
