/*
 * Turns level reports from the mouse into delayed, debounced toasts. A report goes from the
 * mouse's callback to handleReport(), which drops it or builds the toast at once and hands it to
 * the sink after a delay. The clock, the sink and the settings source are replaceable functions.
 */
#include "dpi/DpiLevelToast.h"

#include "device/link/ConnectedMouse.h"
#include "dpi/DpiRules.h"
#include "i18n/LanguageService.h"

#include <QElapsedTimer>
#include <QTimer>

namespace pelmar {

namespace {

// The timer starts on the first call, so only differences between two results mean anything.
qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

} // namespace

DpiLevelToast::DpiLevelToast(ConfigSource config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_clock(&steadyMs)
    , m_sink([](const NotificationService::Toast &toast) {
        if (NotificationService *service = NotificationService::instance())
            service->show(toast);
    })
{
}

DpiLevelToast::~DpiLevelToast()
{
    remove();
}

void DpiLevelToast::install(const std::shared_ptr<ConnectedMouse> &mouse)
{
    remove();
    if (!mouse)
        return;
    m_mouse = mouse;
    // The mouse may outlive this object, so the callback holds a guarded pointer and does nothing
    // once the object is gone.
    const QPointer<DpiLevelToast> self(this);
    mouse->onChangeDpiAndReportRate = [self](int level, int reportRate) {
        if (self)
            self->handleReport(level, reportRate);
    };
}

void DpiLevelToast::remove()
{
    m_lastAccepted.reset();
    if (const std::shared_ptr<ConnectedMouse> mouse = m_mouse.lock())
        mouse->onChangeDpiAndReportRate = nullptr;
    m_mouse.reset();
}

void DpiLevelToast::handleReport(int level, int reportRate)
{
    const qint64 now = m_clock();
    // The time is measured from the last accepted report, and dropped ones do not extend it: of
    // reports at 0, 300 and 600 ms, the second is dropped and the third passes.
    if (m_lastAccepted && now - *m_lastAccepted < debounceMs)
        return;
    m_lastAccepted = now;

    const NotificationService::Toast toast = toastFor(level, reportRate);
    // The toast is already built, so it shows the DPI as of the report, not as of the display.
    QTimer::singleShot(showDelayMs, this, [this, toast] {
        if (m_sink)
            m_sink(toast);
    });
}

NotificationService::Toast DpiLevelToast::toastFor(int level, int reportRate) const
{
    const QString lineBreak = QStringLiteral("\n");
    // Levels count from 0 in reports and from 1 on screen: level 2 is shown as 3.
    const QVariantMap values{
        {QStringLiteral("valueLevel"), QString::number(level + 1) + lineBreak},
        {QStringLiteral("value"), QString::number(dpi::toastDpi(m_config ? m_config() : std::nullopt, level)) + lineBreak},
        {QStringLiteral("rate"), dpi::reportRateText(reportRate)},
    };
    NotificationService::Toast toast;
    toast.status = NotificationService::success;
    if (m_language) {
        toast.title = m_language->plain(QStringLiteral("dpi_updated"));
        toast.description = m_language->plain(QStringLiteral("dpi_and_reportrate"), values);
    }
    toast.durationMs = durationMs;
    toast.isClosable = true;
    toast.position = NotificationService::bottomRight;
    toast.withTopMargin = false;
    return toast;
}

} // namespace pelmar
