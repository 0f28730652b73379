#pragma once

#include "session/DeviceSession.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

namespace pelmar {

class LanguageService;

// The logic of the maintenance tab: the confirmation dialog's state, the
// factory restore through the session, its toast, and the firmware versions
// the connect flow read.
//
// The restore is not guarded against running twice: confirming twice runs
// the flow twice and each run that ends well shows its toast.
class MaintenanceModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool dialogOpen READ isDialogOpen NOTIFY dialogOpenChanged)
    // Restores under way (a count, since they may overlap).
    Q_PROPERTY(int restoresRunning READ restoresRunning NOTIFY restoresRunningChanged)
    Q_PROPERTY(QString mouseFirmwareVersion READ mouseFirmwareVersion NOTIFY versionsChanged)
    Q_PROPERTY(QString receiverFirmwareVersion READ receiverFirmwareVersion NOTIFY versionsChanged)
    // Only a mouse on the receiver has a receiver version to show.
    Q_PROPERTY(bool onReceiver READ isOnReceiver NOTIFY versionsChanged)

public:
    static constexpr int toastDurationMs = 3000;
    // The action column is wider on wide windows.
    static constexpr int wideWindow = 1440;
    static constexpr int wideColumn = 600;
    static constexpr int narrowColumn = 512;

    explicit MaintenanceModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);
    bool isDialogOpen() const { return m_dialogOpen; }
    int restoresRunning() const { return m_restoresRunning; }
    QString mouseFirmwareVersion() const;
    QString receiverFirmwareVersion() const;
    bool isOnReceiver() const;

    // Tests hand their own language service; the window's is used otherwise.
    void setLanguage(LanguageService *i18n) { m_i18n = i18n; }

    Q_INVOKABLE static int columnWidth(int windowWidth)
    {
        return windowWidth >= wideWindow ? wideColumn : narrowColumn;
    }

    Q_INVOKABLE void openDialog();
    // Cancel, the Escape key: closes; nothing else happens.
    Q_INVOKABLE void closeDialog();
    // Restore: runs the session's flow; on success the toast, then the dialog
    // closes. A failed flow leaves the dialog open and shows nothing.
    Q_INVOKABLE void confirmRestore();

signals:
    void sessionChanged();
    void dialogOpenChanged();
    void restoresRunningChanged();
    void versionsChanged();
    void restoreFinished(bool succeeded);

private:
    QCoro::Task<> restore();
    void setDialogOpen(bool open);
    void setRestoresRunning(int count);
    LanguageService *language() const;

    QPointer<DeviceSession> m_session;
    LanguageService *m_i18n = nullptr;
    bool m_dialogOpen = false;
    int m_restoresRunning = 0;
};

} // namespace pelmar
