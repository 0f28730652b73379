/*
 * Keeps the history as a list of absolute URLs and derives the page, address, query value and
 * image prefix from its last entry at each call, so no cached copy can fall out of step.
 * navigate() and back() change the list first and emit currentChanged() afterwards, so bindings
 * that re-read see the new entry. The list starts with the origin and back() keeps the first
 * entry, because current() needs a non-empty list.
 */
#include "router/Router.h"

#include "common/Logging.h"

#include <QHash>

namespace pelmar {

namespace {

// Every address is resolved against this origin so that relative addresses
// and dot segments behave as in a browser; it never leaves the router.
const QUrl origin(QStringLiteral("pelmar://interface/"));

// The stored pages; any other path falls back to the home page.
const QHash<QString, Router::Page> pageResources = {
    {QStringLiteral("/index.html"), Router::Page::Home},
    {QStringLiteral("/detail.html"), Router::Page::Settings},
    {QStringLiteral("/404.html"), Router::Page::NotFound},
};

bool isInterfaceAddress(const QUrl &url)
{
    return url.scheme() == origin.scheme() && url.host() == origin.host() && url.port() == origin.port();
}

// Plus signs are replaced before the percent decoding, so an encoded plus survives: "a%2Bb+c"
// becomes "a+b c".
QString decodeQueryComponent(QByteArray component)
{
    component.replace('+', ' ');
    return QUrl::fromPercentEncoding(component);
}

} // namespace

Router::Router(QObject *parent)
    : QObject(parent)
{
    m_history.append(origin);
}

Router::Page Router::page() const
{
    return resolve(path());
}

QString Router::address() const
{
    return current().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
                              | QUrl::FullyEncoded);
}

QString Router::path() const
{
    return current().path();
}

QString Router::productName() const
{
    return queryValue(current().query(QUrl::FullyEncoded), productNameKey);
}

QString Router::assetBasePath() const
{
    return assetBasePathFor(path());
}

bool Router::navigate(const QString &address)
{
    QUrl target = current().resolved(QUrl(address));
    if (!target.isValid() || !isInterfaceAddress(target)) {
        qCWarning(lcUi).noquote() << "not an address of the interface, ignored:" << address;
        return false;
    }
    // A null string removes the fragment together with its "#"; an empty non-null one would leave
    // the "#" behind.
    target.setFragment(QString());
    if (target.path().isEmpty())
        target.setPath(homeAddress);
    m_history.append(target);
    emit currentChanged();
    return true;
}

bool Router::back()
{
    if (!canGoBack())
        return false;
    m_history.removeLast();
    emit currentChanged();
    return true;
}

QString Router::detailAddress(const QString &productName)
{
    // Encoded like a browser's encodeURIComponent, which leaves !'()* as they are.
    return QStringLiteral("/detail?") + productNameKey + QLatin1Char('=')
           + QString::fromLatin1(QUrl::toPercentEncoding(productName, "!'()*"));
}

Router::Page Router::resolve(const QString &path)
{
    // "/detail" misses as it stands and matches as "/detail.html". "/" matches none of the three,
    // since the last candidate is "//index.html", and reaches the home page through the final
    // return.
    for (const QString &candidate : {path, path + QStringLiteral(".html"), path + QStringLiteral("/index.html")}) {
        const auto found = pageResources.constFind(candidate);
        if (found != pageResources.cend())
            return found.value();
    }
    return Page::Home;
}

QString Router::queryValue(const QString &query, const QString &key)
{
    // Splitting comes before decoding, so a "%26" inside a value does not end it. The first pair
    // with the key wins, and a key without "=" gives an empty string.
    const QList<QByteArray> pairs = query.toLatin1().split('&');
    for (const QByteArray &pair : pairs) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (decodeQueryComponent(name) == key)
            return equals < 0 ? QString() : decodeQueryComponent(pair.mid(equals + 1));
    }
    return {};
}

QString Router::assetBasePathFor(const QString &path)
{
    const bool onDetail = path.endsWith(QLatin1String("/detail")) || path.endsWith(QLatin1String("/detail/"))
                          || path.contains(QLatin1String("/detail/"));
    return onDetail ? QStringLiteral("..") : QStringLiteral(".");
}

} // namespace pelmar
