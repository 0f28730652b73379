#pragma once

#include "storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

// Looks into a test's key-value store beyond what the store's own interface
// offers (it has no key listing).
namespace StorageProbe {

inline nlohmann::ordered_json json(const pelmar::KeyValueStore &storage, const QString &key)
{
    const std::optional<QString> text = storage.getItem(key);
    return text ? nlohmann::ordered_json::parse(text->toStdString()) : nlohmann::ordered_json();
}

// A JSON value as text for QCOMPARE: a string's content, anything else its
// compact JSON.
inline QString text(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

inline QStringList keysStartingWith(const pelmar::KeyValueStore &storage, const QString &prefix)
{
    const QString connection = QStringLiteral("storage-probe");
    QStringList keys;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(storage.filePath());
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT key FROM items WHERE substr(key, 1, length(?)) = ? ORDER BY key"));
            query.addBindValue(prefix);
            query.addBindValue(prefix);
            if (query.exec()) {
                while (query.next())
                    keys.append(query.value(0).toString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return keys;
}

} // namespace StorageProbe
