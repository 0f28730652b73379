/*
 * Sorts a link into one of three targets by its scheme and acts on the result: hand it to the
 * system opener, emit it for the interface, or log and refuse it. classify has no side effects, so
 * it can be asked without opening anything.
 */
#include "links/LinkOpener.h"

#include "common/Logging.h"

#include <QDesktopServices>

namespace pelmar {

namespace {

const QStringList systemHandlerSchemes = {
    QStringLiteral("http"),
    QStringLiteral("https"),
    QStringLiteral("mailto"),
    QStringLiteral("tel"),
};

} // namespace

LinkOpener::LinkOpener(QObject *parent)
    : QObject(parent)
    , m_systemOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

LinkOpener::Target LinkOpener::classify(const QString &link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return Target::Refused;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return Target::Refused;
    if (url.scheme().isEmpty())
        // "//host/path" names another origin; only plain paths belong to the interface.
        return url.authority().isEmpty() ? Target::Interface : Target::Refused;
    // An allow list: a scheme not named there, such as "file", is refused.
    if (!systemHandlerSchemes.contains(url.scheme().toLower()))
        return Target::Refused;
    // A web link without a host ("https:foo") has nowhere to go.
    const bool needsHost = url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
    return needsHost && url.host().isEmpty() ? Target::Refused : Target::SystemHandler;
}

bool LinkOpener::open(const QString &link)
{
    switch (classify(link)) {
    case Target::SystemHandler:
        // Trimmed and parsed exactly as in classify, so the URL opened is the one that was judged.
        return m_systemOpener(QUrl(link.trimmed(), QUrl::StrictMode));
    case Target::Interface:
        emit interfaceLinkActivated(link.trimmed());
        // True here means the address was emitted, not that a page was found for it.
        return true;
    case Target::Refused:
        break;
    }
    qCWarning(lcUi).noquote() << "link refused:" << link;
    return false;
}

void LinkOpener::setSystemOpener(SystemOpener opener)
{
    m_systemOpener = std::move(opener);
}

} // namespace pelmar
