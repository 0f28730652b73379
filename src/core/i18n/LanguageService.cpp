#include "i18n/LanguageService.h"

#include "common/Logging.h"
#include "i18n/AddedTexts.h"
#include "i18n/LocaleTable.h"
#include "i18n/Placeholders.h"
#include "storage/KeyValueStore.h"

namespace pelmar {

using placeholders::ValueEscaping;

LanguageService::LanguageService(KeyValueStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_lang(normalizeLanguage(store.getItem(storageKey).value_or(chinese)))
{
}

LanguageService::~LanguageService() = default;

void LanguageService::apply()
{
    applyLanguage(m_lang);
}

QString LanguageService::t(const QString &key, const QVariantMap &values) const
{
    return placeholders::fill(lookup(key), values, ValueEscaping::Html);
}

QString LanguageService::rich(const QString &key, const QVariantMap &values) const
{
    // Escaping the finished text once (rather than the values only) keeps
    // characters of the table texts, such as quotes, from being read as
    // markup, and turns every character into something styled text shows
    // literally.
    return plain(key, values).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

QString LanguageService::plain(const QString &key, const QVariantMap &values) const
{
    return placeholders::fill(lookup(key), values, ValueEscaping::None);
}

void LanguageService::changeLanguage(const QString &code)
{
    // The stored value, the document language and the tray follow the
    // language actually used: an unsupported code would otherwise leave an
    // English document language over Chinese texts until the next start.
    applyLanguage(normalizeLanguage(code));
}

QString LanguageService::normalizeLanguage(const QString &code)
{
    if (code == QLatin1String("en") || code == english)
        return english;
    return chinese;
}

QString LanguageService::documentLanguageFor(const QString &code)
{
    if (code == chinese || code == QLatin1String("zh"))
        return QStringLiteral("zh");
    return QStringLiteral("en");
}

QStringList LanguageService::onboardProfileNames()
{
    return {
        QStringLiteral("板载配置"),
        QStringLiteral("Встроеная конфигурация"),
        QStringLiteral("Konfiguracja pokładowa."),
        QStringLiteral("온보드 구성"),
        QStringLiteral("オンボード設定"),
        QStringLiteral("Configuration intégrée"),
        QStringLiteral("Configuración integrada"),
        QStringLiteral("Onboard configuration"),
        QStringLiteral("Onboard-Konfiguration"),
    };
}

void LanguageService::setTrayLanguageCommand(TrayLanguageCommand command)
{
    m_trayCommand = std::move(command);
}

QString LanguageService::lookup(const QString &key) const
{
    if (auto text = LocaleTable::forLanguage(m_lang).text(key))
        return *text;
    if (auto text = LocaleTable::forLanguage(chinese).text(key))
        return *text;
    if (auto text = AddedTexts::instance().text(m_lang, key))
        return *text;
    if (auto text = AddedTexts::instance().text(chinese, key))
        return *text;
    return key;
}

void LanguageService::applyLanguage(const QString &code)
{
    setCurrentLanguage(code);
    if (!m_store.setItem(storageKey, code))
        qCWarning(lcI18n).noquote() << "Could not store the language:" << m_store.lastError();
    setDocumentLanguage(documentLanguageFor(code));
    sendTrayLanguage(code);
}

void LanguageService::setCurrentLanguage(const QString &code)
{
    LocaleTable::forLanguage(code); // load before anyone asks for a text
    if (code == m_lang)
        return;
    m_lang = code;
    ++m_revision;
    emit languageChanged();
    emit textsChanged();
}

void LanguageService::setDocumentLanguage(const QString &language)
{
    if (language == m_documentLanguage)
        return;
    m_documentLanguage = language;
    emit documentLanguageChanged();
}

void LanguageService::sendTrayLanguage(const QString &code) const
{
    if (!m_trayCommand) {
        qCWarning(lcI18n).noquote() << "Failed to update tray language:"
                                    << "the host offers no update_tray_language command";
        return;
    }
    // The host reports a failed menu update with a null error value.
    if (!m_trayCommand(code))
        qCWarning(lcI18n).noquote() << "Failed to update tray language:" << "null";
}

} // namespace pelmar
