#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace pelmar {

// The notification-area icon: the way back to a closed window and the only
// way to quit. Its menu holds one item, id "quit", whose text follows the
// interface language.
class Tray : public QObject
{
    Q_OBJECT

public:
    static inline const QString quitItemId = QStringLiteral("quit");
    static inline const QString defaultImagePath = QStringLiteral(":/icons/favicon.png");
    // Printed when the image does not decode; names the file the image is built from.
    static inline const QString imageWarning = QStringLiteral("⚠️ 无法加载图标 icons/favicon.png");

    // The quit item's text for an interface language: "Quit" for exactly
    // "en_US" or "en", "退出" for everything else.
    static QString quitText(const QString &lang);

    // Adds entries above the quit item each time the menu is built (the demo's
    // simulated-mouse submenu), in the menu's language.
    using MenuExtension = std::function<void(QMenu &menu, const QString &lang)>;

    // Builds the item, the menu and the icon (tooltip "Pelmar") and shows it.
    // An image that does not decode only gives a warning and an icon without image.
    explicit Tray(const QString &imagePath = defaultImagePath, MenuExtension extension = {},
                  QObject *parent = nullptr);
    ~Tray() override;

    // The update_tray_language command: replaces the menu by a new one whose
    // quit item speaks `lang`, also when the text stays the same. False, with
    // the previous menu kept, when the new menu could not be set.
    bool updateTrayLanguage(const QString &lang);

    // The tooltip is the program's name followed by the sections' lines, in
    // the order the sections were first set (battery levels, active profiles).
    // An empty text leaves its section out.
    void setToolTipSection(const QString &section, const QString &text);

    QSystemTrayIcon *icon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }
    QAction *quitAction() const;

signals:
    // A left click on the icon.
    void activationRequested();
    // The quit item was chosen.
    void quitRequested();

private:
    std::unique_ptr<QMenu> makeMenu(const QString &lang);

    MenuExtension m_extension;
    QList<std::pair<QString, QString>> m_toolTipSections;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace pelmar
