#pragma once

#include "i18n/LanguageService.h"

#include <QPointer>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace pelmar {

// Makes the host's one LanguageService the QML singleton `I18n`, so every page
// reads the same language and texts. The host sets the instance before it
// loads any QML; the engine never owns it.
struct I18nSingleton
{
    Q_GADGET
    QML_FOREIGN(pelmar::LanguageService)
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON

public:
    static void setInstance(LanguageService *service);
    static LanguageService *create(QQmlEngine *engine, QJSEngine *scriptEngine);
    // For C++ view models; null until the host has set it.
    static LanguageService *instance() { return s_instance; }

private:
    static inline QPointer<LanguageService> s_instance;
};

} // namespace pelmar
