#pragma once

#include <QObject>

namespace pelmar {

// Turns a close request of the watched window (title-bar button, Alt+F4, the
// window menu) into hiding it, so the program, its state and a connected mouse
// stay alive behind the tray icon. Other window events pass untouched.
class HideOnClose : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pelmar
