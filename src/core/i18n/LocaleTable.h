#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar {

// One language's texts by localisation key, as compiled into the program.
// Tables are parsed the first time a language is asked for and then kept for
// the life of the process.
class LocaleTable
{
public:
    // The table of `code` ("zh_CN", "en_US"); an unknown code gives an empty
    // table.
    static const LocaleTable &forLanguage(const QString &code);

    // The text of `key`; an empty text is a valid text, distinct from a
    // missing key.
    std::optional<QString> text(const QString &key) const;
    QStringList keys() const { return m_texts.keys(); }
    qsizetype size() const { return m_texts.size(); }

private:
    static LocaleTable load(const QString &code);

    QHash<QString, QString> m_texts;
};

} // namespace pelmar
