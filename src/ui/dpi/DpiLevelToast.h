#pragma once

#include "components/NotificationService.h"
#include "device/link/MouseConfig.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar {

class ConnectedMouse;
class LanguageService;

// The notice shown when the user switches DPI level with the mouse's own
// button: at most one per 500 ms of accepted reports, each shown 500 ms after
// its report, in the bottom-right corner.
//
// It lives in the connected mouse's single callback slot; install() puts it
// there afresh (forgetting the last accepted time) and remove() empties the
// slot, also when this object goes. A toast already on its way still shows,
// unless this object is gone by then.
class DpiLevelToast : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 debounceMs = 500;
    static constexpr int showDelayMs = 500;
    static constexpr int durationMs = 3000;

    using Clock = std::function<qint64()>;
    using Sink = std::function<void(const NotificationService::Toast &)>;
    using ConfigSource = std::function<std::optional<MouseConfig>()>;

    // `config` gives the session's settings block at the time of a report.
    DpiLevelToast(ConfigSource config, QObject *parent = nullptr);
    ~DpiLevelToast() override;

    // Monotonic milliseconds; the default is a steady clock.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Where toasts go; the default is the window's notification service.
    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setLanguage(LanguageService *language) { m_language = language; }

    void install(const std::shared_ptr<ConnectedMouse> &mouse);
    void remove();

    // What the mouse's callback does with one report.
    void handleReport(int level, int reportRate);

    NotificationService::Toast toastFor(int level, int reportRate) const;

private:
    ConfigSource m_config;
    Clock m_clock;
    Sink m_sink;
    QPointer<LanguageService> m_language;
    std::weak_ptr<ConnectedMouse> m_mouse;
    std::optional<qint64> m_lastAccepted; // none since the last install
};

} // namespace pelmar
