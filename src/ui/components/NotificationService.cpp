/*
 * Holds the open toasts as rows of one list model, filled through show() and read by QML through
 * the roles. The map form of show() builds a Toast and passes it to the other form, which replaces
 * unknown values, assigns an id and a timer, and inserts the row. A timeout and a close by hand
 * both end in close(), which finds the row by id. Row changes stand between the model's begin and
 * end calls, and countChanged follows them.
 */
#include "components/NotificationService.h"

#include "common/Logging.h"
#include "i18n/LanguageService.h"

#include <QCoreApplication>
#include <QTimer>

namespace pelmar {

namespace {

struct StatusColour
{
    const QString &status;
    QColor colour;
};

// Status colours of the dark theme; "info" shows in the accent.
const StatusColour statusColours[] = {
    {NotificationService::success, QColor(0x38, 0xa1, 0x69)},
    {NotificationService::error, QColor(0xe5, 0x3e, 0x3e)},
    {NotificationService::info, QColor(0xff, 0x50, 0x19)},
};

NotificationService *s_instance = nullptr;

} // namespace

NotificationService::NotificationService(QObject *parent)
    : QAbstractListModel(parent)
{
}

NotificationService::~NotificationService()
{
    // The constructor is public, so a service made apart from instance() must leave the shared
    // pointer alone.
    if (s_instance == this)
        s_instance = nullptr;
}

NotificationService *NotificationService::instance()
{
    // Made on first use with the application object as parent, so that object must exist by then;
    // the service is deleted with it.
    if (!s_instance)
        s_instance = new NotificationService(qApp);
    return s_instance;
}

NotificationService *NotificationService::create(QQmlEngine *, QJSEngine *)
{
    NotificationService *service = instance();
    // Without this the QML engine would own the singleton and delete it, while C++ code still
    // reaches it through instance().
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QColor NotificationService::statusColor(const QString &status)
{
    for (const StatusColour &entry : statusColours) {
        if (entry.status == status)
            return entry.colour;
    }
    // Recurses once at most, since info is in the table.
    return statusColor(info);
}

NotificationService::Toast NotificationService::notStoredToast(const LanguageService &i18n)
{
    Toast toast;
    toast.title = i18n.plain(QStringLiteral("storageWriteFailed"));
    toast.status = error;
    toast.durationMs = 3000;
    toast.isClosable = true;
    toast.withTopMargin = true;
    return toast;
}

int NotificationService::show(const Toast &requested)
{
    Toast toast = requested;
    if (toast.status != success && toast.status != error && toast.status != info) {
        qCWarning(lcUi) << "unknown toast status" << toast.status << "shown as info";
        toast.status = info;
    }
    if (toast.position != top && toast.position != bottomRight) {
        qCWarning(lcUi) << "unknown toast position" << toast.position << "shown at the top";
        toast.position = top;
    }

    const int id = m_nextId++;
    QTimer *timer = nullptr;
    // Without a timer the toast stays until close() or closeAll(). The timer's lambda captures the
    // id, not the row, because rows shift as toasts come and go.
    if (toast.durationMs > 0) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { close(id); });
        timer->start(toast.durationMs);
    }

    // With two toasts open, a new one at the top goes to row 0 and a new one at the bottom right
    // to row 2.
    const int row = toast.position == top ? 0 : int(m_entries.size());
    beginInsertRows({}, row, row);
    m_entries.insert(row, Entry{id, toast, timer});
    endInsertRows();
    emit countChanged();
    return id;
}

int NotificationService::show(const QVariantMap &options)
{
    Toast toast;
    toast.title = options.value(QStringLiteral("title")).toString();
    toast.description = options.value(QStringLiteral("description")).toString();
    toast.status = options.value(QStringLiteral("status"), toast.status).toString();
    // A duration that is present but cannot be converted becomes 0, which keeps the toast open.
    toast.durationMs = options.value(QStringLiteral("duration"), toast.durationMs).toInt();
    toast.isClosable = options.value(QStringLiteral("isClosable"), toast.isClosable).toBool();
    toast.position = options.value(QStringLiteral("position"), toast.position).toString();
    toast.withTopMargin =
        options.value(QStringLiteral("withTopMargin"), toast.withTopMargin).toBool();
    return show(toast);
}

int NotificationService::rowOf(int id) const
{
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == id)
            return row;
    }
    return -1;
}

void NotificationService::close(int id)
{
    const int row = rowOf(id);
    // An id that is already closed is ignored, so a late timeout after a close by hand does
    // nothing.
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    Entry entry = m_entries.takeAt(row);
    endRemoveRows();
    // close() may be running from this timer's own timeout signal, so the timer must not be
    // deleted at once.
    if (entry.timer)
        entry.timer->deleteLater();
    emit countChanged();
}

void NotificationService::closeAll()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.timer)
            entry.timer->deleteLater();
    }
    m_entries.clear();
    endResetModel();
    emit countChanged();
}

int NotificationService::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant NotificationService::data(const QModelIndex &index, int role) const
{
    // An index that is out of range, has a parent or belongs to another model yields an empty
    // value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries[index.row()];
    const Toast &toast = entry.toast;
    switch (role) {
    case IdRole:
        return entry.id;
    case TitleRole:
        return toast.title;
    case DescriptionRole:
        return toast.description;
    case StatusRole:
        return toast.status;
    case ColorRole:
        return statusColor(toast.status);
    case DurationRole:
        return toast.durationMs;
    case IsClosableRole:
        return toast.isClosable;
    case PositionRole:
        return toast.position;
    case TopMarginRole:
        // The flag turns into pixels here, 60 or 0, whatever the toast's position.
        return toast.withTopMargin ? headerMargin : 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationService::roleNames() const
{
    return {
        {IdRole, "toastId"},
        {TitleRole, "title"},
        {DescriptionRole, "description"},
        {StatusRole, "status"},
        {ColorRole, "statusColor"},
        {DurationRole, "duration"},
        {IsClosableRole, "isClosable"},
        {PositionRole, "position"},
        {TopMarginRole, "topMargin"},
    };
}

} // namespace pelmar
