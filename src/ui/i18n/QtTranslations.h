#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

namespace pelmar {

class LanguageService;

// Qt's own texts (the standard dialogs' buttons, labels and titles) in the
// language the interface speaks, from the translations Qt installs
// (QLibraryInfo::TranslationsPath). Follows every language change.
//
// The QML engine loads Qt's translation for the system's locale by itself;
// in English the texts are held to their English source, so a Chinese
// system does not put Chinese buttons into the English interface.
class QtTranslations : public QObject
{
    Q_OBJECT

public:
    explicit QtTranslations(LanguageService &language, QObject *parent = nullptr);
    ~QtTranslations() override;

    // The folder the translations are read from.
    static QString folder();
    // Whether Qt's texts for `lang` ("zh_CN", "en_US") were found there.
    bool loaded() const { return m_loaded; }

signals:
    // Qt's texts have changed language (after the translator changed).
    void changed();

private:
    void follow();

    LanguageService &m_language;
    std::unique_ptr<QTranslator> m_translator;
    bool m_loaded = false;
};

} // namespace pelmar
