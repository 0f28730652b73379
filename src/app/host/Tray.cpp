/*
 * Keeps the tray icon, its tooltip and its context menu together and turns clicks into signals.
 * The constructor and updateTrayLanguage() both get their menu from makeMenu(), so a language
 * change or an outdated extension entry is handled by building a whole new menu. The icon only
 * refers to the menu, which this class owns, so a menu is deleted only after the icon has let go
 * of it.
 */
#include "host/Tray.h"

#include "common/AppInfo.h"
#include "common/Logging.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

namespace pelmar {

namespace {

const QString englishQuit = QStringLiteral("Quit");
const QString chineseQuit = QStringLiteral("退出");
// The language the item speaks until the interface applies its own.
const QString startLanguage = QStringLiteral("zh_CN");

} // namespace

QString Tray::quitText(const QString &lang)
{
    return lang == QLatin1String("en_US") || lang == QLatin1String("en") ? englishQuit : chineseQuit;
}

// The extension already runs in here, through makeMenu(). That works because m_extension is
// declared before m_menu and so is initialised first.
Tray::Tray(const QString &imagePath, MenuExtension extension, QObject *parent)
    : QObject(parent)
    , m_extension(std::move(extension))
    , m_icon(std::make_unique<QSystemTrayIcon>())
    , m_menu(makeMenu(startLanguage))
{
    m_icon->setToolTip(QLatin1String(AppInfo::productName));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit activationRequested();
    });

    const QImage image(imagePath);
    if (image.isNull())
        qCWarning(lcHost).noquote() << imageWarning;
    else
        m_icon->setIcon(QIcon(QPixmap::fromImage(image)));
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
}

Tray::~Tray()
{
    // The icon refers to the menu; let go of it first.
    m_icon.reset();
}

bool Tray::updateTrayLanguage(const QString &lang)
{
    std::unique_ptr<QMenu> menu = makeMenu(lang);
    m_icon->setContextMenu(menu.get());
    // Reads the menu back to see whether the icon took it. If not, the old menu is set again and
    // the new one is deleted on return.
    if (m_icon->contextMenu() != menu.get()) {
        m_icon->setContextMenu(m_menu.get());
        return false;
    }
    // The old menu may be open right now; delete it once its events are done.
    m_menu.release()->deleteLater();
    // m_menu is already null after release(), so this assignment deletes nothing.
    m_menu = std::move(menu);
    return true;
}

void Tray::setToolTipSection(const QString &section, const QString &text)
{
    const auto it = std::find_if(m_toolTipSections.begin(), m_toolTipSections.end(),
                                 [&section](const auto &entry) { return entry.first == section; });
    // A known section keeps its place even while its text is empty. With battery "A" and profiles
    // "B" the tooltip is the product name, A, B; clearing battery leaves the name and B, and
    // setting it again puts it back above B.
    if (it == m_toolTipSections.end())
        m_toolTipSections.append({section, text});
    else
        it->second = text;
    QStringList lines{QLatin1String(AppInfo::productName)};
    for (const auto &[name, sectionText] : std::as_const(m_toolTipSections)) {
        if (!sectionText.isEmpty())
            lines.append(sectionText);
    }
    m_icon->setToolTip(lines.join(QLatin1Char('\n')));
}

QAction *Tray::quitAction() const
{
    // Direct children only, so an entry inside an extension's submenu is not matched. The pointer
    // lasts only until updateTrayLanguage() replaces the menu.
    return m_menu->findChild<QAction *>(quitItemId, Qt::FindDirectChildrenOnly);
}

std::unique_ptr<QMenu> Tray::makeMenu(const QString &lang)
{
    auto menu = std::make_unique<QMenu>();
    if (m_extension) {
        m_extension(*menu, lang);
        menu->addSeparator();
    }
    auto *quit = new QAction(quitText(lang), menu.get());
    quit->setObjectName(quitItemId);
    quit->setData(quitItemId);
    menu->addAction(quit);
    // The menu also reports the extension's entries here, so the id in the action's data tells the
    // quit item from the others.
    connect(menu.get(), &QMenu::triggered, this, [this](QAction *action) {
        if (action->data().toString() == quitItemId)
            emit quitRequested();
    });
    return menu;
}

} // namespace pelmar
