/*
 * Works out the per-user folders afresh on each call, the data folder from the environment or the
 * platform and the runtime folder from the platform.
 */
#include "common/DataPaths.h"

#include "common/AppInfo.h"
#include "common/Logging.h"

#include <QDir>
#include <QStandardPaths>

namespace pelmar {

QString dataDirectory()
{
    QString dir = qEnvironmentVariable("PELMAR_DATA_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
              + QLatin1Char('/') + QLatin1String(AppInfo::identifier);
    }
    // A relative path is resolved against the working directory: "data/../x" in /home/u becomes
    // /home/u/x.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    // An existing folder counts as success; on failure the path is still returned.
    if (!QDir().mkpath(dir))
        qCWarning(lcStorage) << "cannot create data folder" << dir;
    return dir;
}

QString runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace pelmar
