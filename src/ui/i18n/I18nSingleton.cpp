#include "i18n/I18nSingleton.h"

#include "common/Logging.h"

#include <QJSEngine>

namespace pelmar {

void I18nSingleton::setInstance(LanguageService *service)
{
    s_instance = service;
}

LanguageService *I18nSingleton::create(QQmlEngine *, QJSEngine *)
{
    if (!s_instance) {
        qCCritical(lcUi) << "I18n used before the host provided a LanguageService";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

} // namespace pelmar
