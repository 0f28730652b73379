#include "i18n/I18nSingleton.h"

#include "common/Logging.h"
#include "i18n/QtTranslations.h"

#include <QQmlEngine>

namespace pelmar {

void I18nSingleton::setInstance(LanguageService *service)
{
    s_instance = service;
    // Qt's own texts follow the interface's language.
    if (service && !service->findChild<QtTranslations *>())
        new QtTranslations(*service, service);
}

LanguageService *I18nSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    if (!s_instance) {
        qCCritical(lcUi) << "I18n used before the host provided a LanguageService";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    // Texts of Qt's own QML (the standard dialogs) are looked up again.
    if (auto *translations = s_instance->findChild<QtTranslations *>())
        QObject::connect(translations, &QtTranslations::changed, engine, &QQmlEngine::retranslate);
    return s_instance;
}

} // namespace pelmar
