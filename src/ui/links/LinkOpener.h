#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelmar {

// Where an activated link of the interface goes. Web, mail and telephone links
// open in the system's handler; addresses of the interface itself navigate
// inside the window; anything else (file:, javascript:, data:, ...) is refused
// so that no link can run or expose something the user did not ask for.
//
// QML: Text { onLinkActivated: (link) => LinkOpener.open(link) }
class LinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Target { SystemHandler, Interface, Refused };
    Q_ENUM(Target)

    using SystemOpener = std::function<bool(const QUrl &)>;

    explicit LinkOpener(QObject *parent = nullptr);

    static Target classify(const QString &link);

    // Opens or routes `link`; false when it was refused or the system handler failed.
    Q_INVOKABLE bool open(const QString &link);

    // Replaces QDesktopServices::openUrl, e.g. to observe the calls.
    void setSystemOpener(SystemOpener opener);

signals:
    // An address of the interface, for the router.
    void interfaceLinkActivated(const QString &address);

private:
    SystemOpener m_systemOpener;
};

} // namespace pelmar
