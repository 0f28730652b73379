/*
 * Makes a menu item whose check mark is read from Autostart and whose clicks are passed back to
 * it.
 */
#include "host/AutostartItem.h"

#include "common/Logging.h"
#include "host/Autostart.h"
#include "i18n/AddedTexts.h"
#include "i18n/LanguageService.h"

#include <QAction>
#include <QMenu>

namespace pelmar {

QAction *addAutostartItem(QMenu &menu, const QString &lang)
{
    static const QString textKey = QStringLiteral("trayStartAtLogin");
    const QString text = AddedTexts::instance().text(LanguageService::normalizeLanguage(lang), textKey).value_or(textKey);
    QAction *item = menu.addAction(text);
    item->setObjectName(QStringLiteral("autostart"));
    item->setCheckable(true);
    item->setChecked(Autostart::isEnabled());
    // triggered, unlike toggled, is not emitted by setChecked(), so correcting the mark below does
    // not run this handler again.
    QObject::connect(item, &QAction::triggered, item, [item](bool checked) {
        QString error;
        if (!Autostart::setEnabled(checked, &error)) {
            qCWarning(lcHost).noquote() << "start at login:" << error;
            // Qt has already flipped the mark by now; after a failure it is set back to what the
            // system holds.
            item->setChecked(Autostart::isEnabled());
        }
    });
    return item;
}

} // namespace pelmar
