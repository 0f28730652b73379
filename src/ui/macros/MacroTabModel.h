#pragma once

#include "session/DeviceSession.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

namespace pelmar {

// The logic of the Macro tab of the button screen: the macro list with how
// much of the mouse's macro memory it takes, giving a macro to the selected
// button by click, the drag payload of a row, and deleting.
class MacroTabModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // One map per macro: { number, name, type }.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY macrosChanged)
    Q_PROPERTY(int count READ count NOTIFY macrosChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY macrosChanged)
    Q_PROPERTY(int memoryUsed READ memoryUsed NOTIFY macrosChanged)
    Q_PROPERTY(int memoryCapacity READ memoryCapacity CONSTANT)
    Q_PROPERTY(int maxMacros READ maxMacros CONSTANT)

public:
    explicit MacroTabModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);

    QVariantList rows() const;
    int count() const;
    bool canCreate() const;
    int memoryUsed() const;
    int memoryCapacity() const;
    int maxMacros() const;

    // A click on a row: the selected button plays macro `number`. Refused,
    // with a notice, for the left button; false when nothing changed.
    Q_INVOKABLE bool assign(int number);
    // The "keyCode" drag data of a row: the JSON text of the macro's action.
    Q_INVOKABLE QString dragPayload(int number) const;
    // The bin of a row; the mouse is brought up to date in the background.
    Q_INVOKABLE void remove(int number);
    // The same, ending when the mouse has taken the new list and table.
    QCoro::Task<bool> removeAndWait(int number);

signals:
    void sessionChanged();
    void macrosChanged();

private:
    const MacroList *macros() const;

    QPointer<DeviceSession> m_session;
    QMetaObject::Connection m_macroConnection;
};

} // namespace pelmar
