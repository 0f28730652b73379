/*
 * Reads a model definition from the compiled-in resources and accepts it only as a non-empty JSON
 * object; the members inside are left for the caller to check. readDefinition finds the reason for
 * a failure, and loadModelDefinition logs it and passes it on.
 */
#include "session/ModelDefinition.h"

#include "common/Logging.h"
#include "session/CatalogueEntry.h"

#include <QFile>

namespace pelmar {

namespace {

// Definitions are compiled in as resources, one file per catalogue configFile.
QString resourcePath(const QString &configFile)
{
    // A configFile of "abc" gives ":/pelmar/models/abc.json".
    return QStringLiteral(":/pelmar/models/") + configFile + QStringLiteral(".json");
}

std::optional<ModelDefinition> readDefinition(const CatalogueEntry &entry, QString *error)
{
    QFile file(resourcePath(entry.configFile));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no model definition named ") + entry.configFile;
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    // The last argument turns exceptions off, so a syntax error yields a discarded value, which is
    // tested next.
    ModelDefinition definition = ModelDefinition::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (definition.is_discarded() || !definition.is_object() || definition.empty()) {
        *error = QStringLiteral("Invalid config file format for ") + entry.displayName;
        return std::nullopt;
    }
    return definition;
}

} // namespace

std::optional<ModelDefinition> loadModelDefinition(const CatalogueEntry &entry, QString *error)
{
    // Collected locally so that the reason can be logged even when the caller passed no error
    // pointer.
    QString reason;
    std::optional<ModelDefinition> definition = readDefinition(entry, &reason);
    if (!definition) {
        qCCritical(lcSession).noquote() << QStringLiteral("Failed to load config for ") + entry.displayName + QLatin1Char(':')
                                        << reason;
        if (error)
            *error = reason;
    }
    return definition;
}

} // namespace pelmar
