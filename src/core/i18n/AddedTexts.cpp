/*
 * Merges the JSON files under :/i18n/added into one key-to-language-to-text map when instance() is
 * first called, and answers lookups from that map afterwards. While merging, the constructor also
 * notes which keys each file held and which keys turned up a second time. A file that cannot be
 * used is left out and the others still load.
 */
#include "i18n/AddedTexts.h"

#include "common/Logging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelmar {

const AddedTexts &AddedTexts::instance()
{
    static const AddedTexts texts;
    return texts;
}

AddedTexts::AddedTexts()
{
    const QDir folder(QStringLiteral(":/i18n/added"));
    const QStringList files = folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (!document.isObject()) {
            qCCritical(lcI18n).noquote() << "Added text table" << name << "is damaged:" << error.errorString();
            continue;
        }
        const QJsonObject entries = document.object();
        QStringList &fileKeys = m_keysByFile[name];
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            fileKeys << entry.key();
            // This check has to come before m_texts[...] below, which inserts the key. On a repeat
            // the two entries merge: a language given by both files keeps the text of the file
            // later in name order.
            if (m_texts.contains(entry.key()))
                m_repeatedKeys << entry.key();
            QHash<QString, QString> &languages = m_texts[entry.key()];
            const QJsonObject byLanguage = entry.value().toObject();
            for (auto text = byLanguage.begin(); text != byLanguage.end(); ++text)
                languages.insert(text.key(), text.value().toString());
        }
    }
}

// Gives nothing both for an unknown key and for a known key without this language, so the caller
// can try another one.
std::optional<QString> AddedTexts::text(const QString &language, const QString &key) const
{
    const auto entry = m_texts.constFind(key);
    if (entry == m_texts.constEnd())
        return std::nullopt;
    const auto text = entry->constFind(language);
    if (text == entry->constEnd())
        return std::nullopt;
    return *text;
}

} // namespace pelmar
