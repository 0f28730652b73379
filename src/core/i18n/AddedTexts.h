#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar {

// Texts the program shows beyond the locale tables: accessible names, error
// messages and lines of features the tables do not cover. They are kept apart
// so that the locale tables stay exactly as published.
//
// Each feature has its own file under added/ (compiled in as
// :/i18n/added/<feature>.json), an object of
//     "key": { "zh_CN": "…", "en_US": "…" }
// A key never repeats a locale table's key nor another file's key; the tests
// check both.
class AddedTexts
{
public:
    static const AddedTexts &instance();

    // The text of `key` in `language` ("zh_CN", "en_US").
    std::optional<QString> text(const QString &language, const QString &key) const;
    QStringList keys() const { return m_texts.keys(); }
    // The files the texts came from, with the keys each holds, for the tests.
    QHash<QString, QStringList> keysByFile() const { return m_keysByFile; }
    // Keys given more than once across the files.
    QStringList repeatedKeys() const { return m_repeatedKeys; }

private:
    AddedTexts();

    QHash<QString, QHash<QString, QString>> m_texts; // key -> language -> text
    QHash<QString, QStringList> m_keysByFile;
    QStringList m_repeatedKeys;
};

} // namespace pelmar
