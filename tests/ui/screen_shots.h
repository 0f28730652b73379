#pragma once

// Sets of pictures for docs/screenshots, rendered by pelmar-screens. Each
// screen's folder registers its own set in a file of its own:
//
//     static const pelmar::test::ShotSet dpiShots(u"dpi"_s, [](const QString &folder) {
//         ScreenHarness ui; ...; return saveWindow(ui, folder, u"dpi.png"_s);
//     });
//
// and adds that file to pelmar-screens in its tests.cmake.

#include "home_harness.h"

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <map>

namespace pelmar::test {

using ShotFunction = std::function<bool(const QString &folder)>;

// Registered sets by name; pelmar-screens runs them in name order.
inline std::map<QString, ShotFunction> &shotSets()
{
    static std::map<QString, ShotFunction> sets;
    return sets;
}

struct ShotSet
{
    ShotSet(const QString &name, ShotFunction run) { shotSets().emplace(name, std::move(run)); }
};

// Lets the event loop (timers, animations, the simulated mouse) run for `ms`.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool saveImage(const QImage &image, const QString &folder, const QString &name)
{
    QTextStream out(stdout);
    const QString path = QDir(folder).filePath(name);
    if (image.isNull() || !image.save(path)) {
        out << "could not save " << path << Qt::endl;
        return false;
    }
    out << "wrote " << path << " (" << image.width() << "x" << image.height() << ")" << Qt::endl;
    return true;
}

inline bool saveWindow(const ScreenHarness &ui, const QString &folder, const QString &name)
{
    return saveImage(ui.window->grabWindow(), folder, name);
}

} // namespace pelmar::test
