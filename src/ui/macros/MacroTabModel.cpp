/*
 * Shows the session's macro list to the interface and puts its entries on buttons. The list is
 * read from the session's MacroStore through macros() each time, so macrosChanged is what makes
 * bindings read it again. assign changes the selected button in the session's table and passes the
 * table on to the active profile and the connected mouse. Deleting is left to
 * deleteMacroEverywhere, awaited or running on by itself.
 */
#include "macros/MacroTabModel.h"

#include "components/NotificationService.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/MouseProtocol.h"
#include "keys/ChosenFunction.h"
#include "session/MacroSync.h"

#include <algorithm>

namespace pelmar {

namespace {

constexpr int noticeDurationMs = 3000;

void showNotice(const QString &text)
{
    NotificationService::Toast toast;
    toast.title = text;
    toast.status = NotificationService::info;
    toast.durationMs = noticeDurationMs;
    toast.isClosable = true;
    NotificationService::instance()->show(toast);
}

// The number must be a valid index; callers check it. Click and drag both build their action here,
// so they give a button the same function.
ChosenFunction macroFunction(const MacroList &macros, int number)
{
    const MacroRecord &macro = macros.at(number);
    return ChosenFunction::fromMacro(macro.name, number, macro.type);
}

} // namespace

MacroTabModel::MacroTabModel(QObject *parent)
    : QObject(parent)
{
}

void MacroTabModel::setSession(DeviceSession *session)
{
    if (m_session == session)
        return;
    // Goes by the stored handle, so it works even if the old session is already gone.
    disconnect(m_macroConnection);
    m_session = session;
    if (m_session)
        m_macroConnection = connect(m_session->macro(), &MacroStore::macroListChanged, this, &MacroTabModel::macrosChanged);
    emit sessionChanged();
    // Another session means another list, although no store has changed.
    emit macrosChanged();
}

const MacroList *MacroTabModel::macros() const
{
    // Points into the store's own list, so use it at once and do not keep it.
    return m_session ? &m_session->macro()->macroList() : nullptr;
}

QVariantList MacroTabModel::rows() const
{
    QVariantList rows;
    if (const MacroList *list = macros()) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            // The number is the position in the list, which assign, dragPayload and remove take
            // back.
            rows.append(QVariantMap{{QStringLiteral("number"), int(i)},
                                    {QStringLiteral("name"), list->at(i).name},
                                    {QStringLiteral("type"), list->at(i).type}});
        }
    }
    return rows;
}

int MacroTabModel::count() const
{
    const MacroList *list = macros();
    return list ? int(list->size()) : 0;
}

bool MacroTabModel::canCreate() const
{
    // count() is 0 without a session, so the session has to be checked separately.
    return m_session && count() < maxMacros();
}

int MacroTabModel::memoryUsed() const
{
    const MacroList *list = macros();
    return macroImageBytes(list ? *list : MacroList());
}

int MacroTabModel::memoryCapacity() const
{
    return macroMemoryCapacity();
}

int MacroTabModel::maxMacros() const
{
    return protocol::macroSlots;
}

bool MacroTabModel::assign(int number)
{
    if (!m_session || number < 0 || number >= count())
        return false;
    // Compared with ButtonAction::index below, not used as a position in the table.
    const int selected = m_session->selKeyIndex();
    // 1.
    if (selected == 0) {
        showNotice(m_session->translate()(QStringLiteral("leftBtnNoChange")));
        return false;
    }
    // 2.
    ButtonTable table = m_session->mouseKeys();
    // Works on a local copy, so a button missing from the table leaves session, profile and mouse
    // as they were.
    const auto record = std::find_if(table.begin(), table.end(), [&](const ButtonAction &a) { return a.index == selected; });
    if (record == table.end())
        return false;
    *record = assignFunction(*record, macroFunction(*macros(), number));
    // 3.
    m_session->setMouseKeys(table);
    m_session->profile()->updateActiveMouseKeys(table);
    // Without a mouse the session and the profile still take the table, and the result is true.
    if (const std::shared_ptr<ConnectedMouse> &mouse = m_session->connectedMouse())
        mouse->setMouseKeys(table);
    return true;
}

QString MacroTabModel::dragPayload(int number) const
{
    // Also covers a missing session, where count() is 0 and macros() is null.
    if (number < 0 || number >= count())
        return {};
    return QString::fromStdString(macroFunction(*macros(), number).toJson().dump());
}

void MacroTabModel::remove(int number)
{
    // A QCoro task starts at once and runs on when its handle is dropped, so nothing has to wait
    // for it.
    removeAndWait(number);
}

QCoro::Task<bool> MacroTabModel::removeAndWait(int number)
{
    if (!m_session)
        co_return false;
    co_return co_await deleteMacroEverywhere(*m_session, number);
}

} // namespace pelmar
