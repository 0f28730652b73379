/*
 * Keeps one translator for Qt's own texts installed in the application and swaps it whenever the
 * language service reports a change. The constructor calls follow once itself, so the current
 * language applies without waiting for a signal. English gets a translator that echoes the source
 * text; other languages load a catalogue from Qt's folder.
 */
#include "i18n/QtTranslations.h"

#include "common/Logging.h"
#include "i18n/LanguageService.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace pelmar {

namespace {

// Answers every text with its English source, so that no translator
// installed before (the one for the system's locale) is asked.
class SourceTexts : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

QtTranslations::QtTranslations(LanguageService &language, QObject *parent)
    : QObject(parent)
    , m_language(language)
{
    connect(&m_language, &LanguageService::languageChanged, this, &QtTranslations::follow);
    follow();
}

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void QtTranslations::follow()
{
    // The old translator goes first, so a failed load leaves none of the previous language's texts
    // behind.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString lang = m_language.lang();
    if (lang == LanguageService::english) {
        m_translator = std::make_unique<SourceTexts>();
        m_loaded = true;
    } else {
        // "qt_zh_CN" names Qt's modules' catalogues (base, declarative...).
        auto translator = std::make_unique<QTranslator>();
        m_loaded = translator->load(QLocale(lang), QStringLiteral("qt"), QStringLiteral("_"), folder());
        if (!m_loaded)
            qCWarning(lcI18n) << "Qt's own texts are not installed for" << lang << "in" << folder();
        else
            m_translator = std::move(translator);
    }
    // Qt asks the most recently installed translator first, so this one takes precedence over
    // earlier ones. After a failed load there is nothing to install, yet changed is still emitted.
    if (m_translator)
        QCoreApplication::installTranslator(m_translator.get());
    emit changed();
}

} // namespace pelmar
