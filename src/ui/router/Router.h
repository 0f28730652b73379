#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pelmar {

// Page addresses of the interface and the navigation history.
//
// Addresses look like web paths with a query: "/" is the home page and
// "/detail?productName=<URL-encoded name>" the settings page of one mouse. A
// path is looked up like a stored web export: the path itself, then with
// ".html" appended, then followed by "/index.html", and finally the home page,
// so "/detail" and "/detail.html" open the settings page and an unknown path
// silently opens the home page. The query never takes part in the lookup.
//
// Every navigate() adds a history entry, also for the current address, and the
// page view makes a fresh page object for it; back() returns to the previous
// entry the same way.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Page page READ page NOTIFY currentChanged)
    Q_PROPERTY(QString address READ address NOTIFY currentChanged)
    Q_PROPERTY(QString path READ path NOTIFY currentChanged)
    Q_PROPERTY(QString productName READ productName NOTIFY currentChanged)
    Q_PROPERTY(QString assetBasePath READ assetBasePath NOTIFY currentChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY currentChanged)
    Q_PROPERTY(int historyLength READ historyLength NOTIFY currentChanged)

public:
    enum class Page { Home, Settings, NotFound };
    Q_ENUM(Page)

    static inline const QString homeAddress = QStringLiteral("/");
    static inline const QString productNameKey = QStringLiteral("productName");

    explicit Router(QObject *parent = nullptr);

    Page page() const;
    // The current address, path and query, as it was navigated to
    // (normalised: always absolute, without fragment).
    QString address() const;
    QString path() const;
    // The decoded `productName` query value of the current address, or empty.
    QString productName() const;
    QString assetBasePath() const;
    bool canGoBack() const { return m_history.size() > 1; }
    int historyLength() const { return int(m_history.size()); }

    // Goes to `address` (absolute or relative to the current one). Addresses
    // of another origin ("https://...", "file:...") are not pages of the
    // interface: they are refused with a warning and false.
    Q_INVOKABLE bool navigate(const QString &address);
    // Returns to the previous history entry; false (and no change) on the first.
    Q_INVOKABLE bool back();

    // The settings page address of a device name.
    Q_INVOKABLE static QString detailAddress(const QString &productName);

    // The page a path is served by, after the fallbacks above.
    static Page resolve(const QString &path);
    // The value of `key` in a URL query, decoded like a web page's search
    // parameters ("+" is a space, %XX is UTF-8); empty when absent.
    static QString queryValue(const QString &query, const QString &key);
    // The prefix of image addresses: ".." when the path ends with "/detail"
    // or "/detail/" or contains "/detail/", otherwise ".".
    static QString assetBasePathFor(const QString &path);

signals:
    // Emitted after every navigate() and successful back(): the page view
    // makes a new page object even when the page kind stays the same.
    void currentChanged();

private:
    const QUrl &current() const { return m_history.constLast(); }

    QList<QUrl> m_history;
};

} // namespace pelmar
