#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

class QTimer;

namespace pelmar {
class LanguageService;
}

namespace pelmar {

// Toasts: short notices that stack at the top centre or the bottom right of
// the window, close by themselves after their duration and never block the
// screen underneath.
//
// One service serves the window; screens (QML or C++) call show(). The model
// lists the open toasts; a toast at the top is inserted first so the newest
// stands at the top, a toast at the bottom right is appended so the newest
// stands nearest the bottom edge.
class NotificationService : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        StatusRole,
        ColorRole,
        DurationRole,
        IsClosableRole,
        PositionRole,
        TopMarginRole,
    };
    Q_ENUM(Role)

    static inline const QString success = QStringLiteral("success");
    static inline const QString error = QStringLiteral("error");
    static inline const QString info = QStringLiteral("info");
    static inline const QString top = QStringLiteral("top");
    static inline const QString bottomRight = QStringLiteral("bottom-right");
    // Keeps a toast at the top clear of a page header.
    static constexpr int headerMargin = 60;
    static constexpr int defaultDurationMs = 5000;

    struct Toast
    {
        QString title;
        QString description; // may hold line breaks
        QString status = info;
        int durationMs = defaultDurationMs; // 0 or less: stays until closed
        bool isClosable = false;
        QString position = top;
        bool withTopMargin = false;
    };

    // No default: QML must take the window's service from create().
    explicit NotificationService(QObject *parent);
    ~NotificationService() override;

    // The window's service, also handed to QML as the singleton.
    static NotificationService *instance();
    static NotificationService *create(QQmlEngine *, QJSEngine *);

    static QColor statusColor(const QString &status);
    // The error toast for a change that could not be stored: the user sees
    // it as made, so it must not go unsaid.
    static Toast notStoredToast(const LanguageService &i18n);

    // Shows a toast and returns its id.
    int show(const Toast &toast);
    // QML form: { title, description, status, duration, isClosable, position,
    // withTopMargin }; missing members take the defaults of Toast.
    Q_INVOKABLE int show(const QVariantMap &options);
    Q_INVOKABLE void close(int id);
    Q_INVOKABLE void closeAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Entry
    {
        int id;
        Toast toast;
        QTimer *timer;
    };
    int rowOf(int id) const;

    QList<Entry> m_entries;
    int m_nextId = 1;
};

} // namespace pelmar
