#include "host/HideOnClose.h"

#include <QEvent>
#include <QWindow>

namespace pelmar {

bool HideOnClose::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close)
        return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window)
        return false;
    // Ignoring marks the close as refused; returning true keeps the window from handling it
    // itself.
    event->ignore();
    window->hide();
    return true;
}

} // namespace pelmar
