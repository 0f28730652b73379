#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace pelmar {

// The [Desktop Entry] group of a desktop entry file: its keys (localised ones
// as written, "Name[zh_CN]") with their values unescaped.
class DesktopEntry
{
public:
    static DesktopEntry parse(const QByteArray &content);

    QString value(const QString &key) const { return m_values.value(key); }
    bool boolean(const QString &key) const { return m_values.value(key) == QLatin1String("true"); }
    // The value for `language` ("zh_CN"): key[zh_CN], then key[zh], then key.
    QString localized(const QString &key, const QString &language) const;
    // The file name of the program that Exec= starts, past an `env` and its
    // variable settings; empty when there is none.
    QString execProgram() const;

private:
    QHash<QString, QString> m_values;
};

} // namespace pelmar
