/*
 * Loads a language's table from the compiled-in :/i18n/<code>.json on first request and keeps it
 * in a map shared by later requests. Lookups then read that parsed hash, without touching the
 * resource again.
 */
#include "i18n/LocaleTable.h"

#include "common/Logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelmar {

const LocaleTable &LocaleTable::forLanguage(const QString &code)
{
    // Only the interface thread looks texts up, so the cache needs no lock.
    static QHash<QString, LocaleTable> loaded;
    auto it = loaded.find(code);
    // An empty table from a failed load is kept as well, so a missing or damaged language is read
    // and logged once, not at each lookup.
    if (it == loaded.end())
        it = loaded.insert(code, load(code));
    return *it;
}

std::optional<QString> LocaleTable::text(const QString &key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd())
        return std::nullopt;
    return *it;
}

LocaleTable LocaleTable::load(const QString &code)
{
    LocaleTable table;
    QFile file(QStringLiteral(":/i18n/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcI18n).noquote() << "No locale table for" << code;
        return table;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qCCritical(lcI18n).noquote() << "Locale table" << code << "is damaged:" << error.errorString();
        return table;
    }
    const QJsonObject texts = document.object();
    table.m_texts.reserve(texts.size());
    // A value that is not a string becomes an empty text, which text() reports as present rather
    // than missing.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        table.m_texts.insert(it.key(), it.value().toString());
    return table;
}

} // namespace pelmar
