/*
 * Holds one macro as a list model and turns hand edits and recorded input into row changes. An
 * edit checks its arguments, changes m_record and ends in changed(), which emits macroChanged and
 * then edited with the stored form. Recording fills the same list: startRecording sets the time
 * base, then recordKey and recordMouseButton append through record(). Loading through setMacro or
 * setRecord resets the rows and emits macroChanged without edited, so a view that feeds edited
 * back in starts no loop.
 */
#include "macroeditor/MacroEditorModel.h"

#include "common/Logging.h"
#include "keys/KeyCodes.h"
#include "macroeditor/KeyEventCode.h"
#include "session/JsonVariant.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace pelmar {

namespace {

const QString keyDown = QStringLiteral("keydown");
const QString keyUp = QStringLiteral("keyup");
const QString mouseDown = QStringLiteral("mousedown");
const QString mouseUp = QStringLiteral("mouseup");
const QString typedDelay = QStringLiteral("time");

// Buttons run from 0 to this, the same range MacroRecorder::buttonNumber hands out.
constexpr int highestButton = 4; // forward

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isPress(const MacroAction &action)
{
    return action.action == keyDown || action.action == mouseDown;
}

// Keys and buttons start as a press with no code chosen, any other kind as a delay of 0. The kind
// is not checked here; insertAction does that before it calls this.
MacroAction newAction(int kind)
{
    MacroAction action;
    action.id = newId();
    action.type = kind;
    switch (kind) {
    case MacroAction::Key:
        action.webCode = QString();
        action.action = keyDown;
        break;
    case MacroAction::MouseButton:
        action.webCode = QString();
        action.action = mouseDown;
        break;
    default:
        action.action = typedDelay;
        action.delay = 0;
    }
    return action;
}

} // namespace

MacroEditorModel::MacroEditorModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Set explicitly because 0 is a real play mode. typeChoices() does not contain noType, so
    // chooseType cannot bring it back later.
    m_record.type = noType;
}

int MacroEditorModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of its rows, and a row has no children.
    return parent.isValid() ? 0 : int(m_record.actions.size());
}

QVariant MacroEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const MacroAction &action = m_record.actions.at(index.row());
    switch (role) {
    case IdRole:
        return action.id;
    case KindRole:
        return action.type;
    case WebCodeRole:
        return action.webCodeText();
    case PressRole:
        return isPress(action);
    case DelayRole:
        // Rows without a delay answer 0 too; KindRole tells them from a real delay of 0.
        return action.delay.value_or(0);
    case LabelRole:
        return action.type == MacroAction::Key ? getKeyLabel(action.webCodeText()) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MacroEditorModel::roleNames() const
{
    return {{IdRole, "actionId"},   {KindRole, "kind"},   {WebCodeRole, "webCode"},
            {PressRole, "pressed"}, {DelayRole, "delay"}, {LabelRole, "label"}};
}

QVariantMap MacroEditorModel::macro() const
{
    return jsonToVariant(m_record.toJson()).toMap();
}

void MacroEditorModel::setMacro(const QVariantMap &macro)
{
    // QML hands JavaScript objects over as maps; their numbers arrive as
    // doubles, which the JSON text writes as integers when they are whole.
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(macro)).toJson(QJsonDocument::Compact);
    // The last argument turns exceptions off: text that cannot be parsed gives a discarded value
    // instead of a throw.
    const auto json = nlohmann::ordered_json::parse(text.constData(), nullptr, false);
    std::optional<MacroRecord> record = MacroRecord::fromJson(json);
    if (!record) {
        qCWarning(lcUi) << "macro editor: unreadable macro given, keeping the current one";
        return;
    }
    // A map without a type means that no play mode was chosen, whatever fromJson filled in.
    if (!macro.contains(QStringLiteral("type")))
        record->type = noType;
    // A reset makes the views rebuild their rows, so an equal macro, such as one just sent out by
    // edited, must stop here.
    if (*record == m_record)
        return;
    setRecord(*record);
}

// Unlike setMacro this does not compare, so an equal record resets the rows as well.
void MacroEditorModel::setRecord(const MacroRecord &record)
{
    beginResetModel();
    m_record = record;
    endResetModel();
    emit macroChanged();
}

QList<int> MacroEditorModel::typeChoices() const
{
    if (m_hasMacroType4)
        return {2, 4, 3, 0};
    return {2, 3, 0};
}

// Changes the offer alone: a record of type 4 keeps its type when the flag goes off, although
// chooseType then no longer accepts 4.
void MacroEditorModel::setHasMacroType4(bool has)
{
    if (m_hasMacroType4 == has)
        return;
    m_hasMacroType4 = has;
    emit typeChoicesChanged();
}

void MacroEditorModel::setStandardDelayOn(bool on)
{
    if (m_standardDelayOn == on)
        return;
    m_standardDelayOn = on;
    emit standardDelayChanged();
}

void MacroEditorModel::setStandardDelay(int milliseconds)
{
    // Raised to 1 before the comparison, so with 1 stored a call with 0 or -5 emits nothing.
    milliseconds = std::max(milliseconds, 1);
    if (m_standardDelay == milliseconds)
        return;
    m_standardDelay = milliseconds;
    emit standardDelayChanged();
}

void MacroEditorModel::chooseType(int type)
{
    // The play mode is locked while recording, and picking the current one again sends no edited.
    if (m_recording || !typeChoices().contains(type) || m_record.type == type)
        return;
    m_record.type = type;
    changed();
}

void MacroEditorModel::insertAction(int row, int kind, bool after)
{
    // An empty list has no valid row, so row 0 is let through there as the place of the first
    // action.
    if (!validRow(row) && !(row == 0 && m_record.actions.isEmpty()))
        return;
    if (kind != MacroAction::Key && kind != MacroAction::Delay && kind != MacroAction::MouseButton)
        return;
    // With three rows, row 1 gives 2 with `after` and 1 without. In an empty list there is nothing
    // to follow, so `after` is ignored.
    const int at = after && validRow(row) ? row + 1 : row;
    beginInsertRows({}, at, at);
    m_record.actions.insert(at, newAction(kind));
    endInsertRows();
    changed();
}

void MacroEditorModel::removeAction(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows({}, row, row);
    m_record.actions.removeAt(row);
    endRemoveRows();
    changed();
}

void MacroEditorModel::moveAction(int from, int to)
{
    if (!validRow(from) || !validRow(to) || from == to)
        return;
    // Qt wants the row before which the action lands, counted while it is still in place;
    // QList::move wants its final index. Moving 1 to 3 therefore passes 4 here and 3 to move,
    // while moving 3 to 1 passes 1 to both. Qt refuses a move onto itself, hence the check for
    // equal rows above.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_record.actions.move(from, to);
    endMoveRows();
    changed();
}

void MacroEditorModel::togglePress(int row)
{
    if (!validRow(row))
        return;
    MacroAction &action = m_record.actions[row];
    // Whatever is not the press text becomes the press, so an action text outside the known pair
    // ends up as a press too.
    if (action.type == MacroAction::Key)
        action.action = action.action == keyDown ? keyUp : keyDown;
    else if (action.type == MacroAction::MouseButton)
        action.action = action.action == mouseDown ? mouseUp : mouseDown;
    else
        return;
    rowChanged(row);
}

void MacroEditorModel::setKeyCode(int row, const QString &webCode)
{
    if (!validRow(row) || m_record.actions.at(row).type != MacroAction::Key)
        return;
    m_record.actions[row].webCode = webCode;
    rowChanged(row);
}

void MacroEditorModel::setMouseButton(int row, int button)
{
    if (!validRow(row) || m_record.actions.at(row).type != MacroAction::MouseButton)
        return;
    if (button < 0 || button > highestButton)
        return;
    // Chosen in the editor, the button is kept as a number.
    m_record.actions[row].webCode = button;
    rowChanged(row);
}

void MacroEditorModel::setDelayText(int row, const QString &text)
{
    if (!validRow(row) || m_record.actions.at(row).type != MacroAction::Delay)
        return;
    const int value = leadingInteger(text);
    // A delay of 0 cannot be typed: "", "0", "abc" and "-5" all read as 0 and become 50, while
    // "12ms" becomes 12.
    m_record.actions[row].delay = value == 0 ? defaultTypedDelay : value;
    rowChanged(row);
}

int MacroEditorModel::leadingInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    qint64 value = 0;
    for (const QChar c : trimmed) {
        // Only ASCII digits count, and a sign ends the scan like a letter does.
        if (c < u'0' || c > u'9')
            break;
        // Clamped after each digit, so value * 10 stays far inside qint64 however long the text
        // is: "99999999999" ends at 2147483647.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return int(value);
}

QString MacroEditorModel::keyCodeOf(int qtKey, quint32 nativeScanCode) const
{
    return keyEventCode(qtKey, nativeScanCode, platformScanCodes());
}

QString MacroEditorModel::keyLabel(const QString &webCode)
{
    return getKeyLabel(webCode);
}

// The time stamp is the base of the first measured delay; a second start while recording does not
// move it. Actions already in the list stay, and recorded ones are appended to them.
void MacroEditorModel::startRecording(qint64 timestamp)
{
    if (m_recording)
        return;
    m_recording = true;
    m_lastEventTime = timestamp;
    emit recordingChanged();
}

void MacroEditorModel::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    emit recordingChanged();
}

void MacroEditorModel::recordKey(const QString &webCode, bool press, bool autoRepeat, qint64 timestamp)
{
    // One press stands for the whole hold. A dropped repeat does not move m_lastEventTime either,
    // so the next delay is measured from the press.
    if (!m_recording || autoRepeat)
        return;
    MacroAction event;
    event.type = MacroAction::Key;
    event.webCode = webCode;
    event.action = press ? keyDown : keyUp;
    record(std::move(event), timestamp);
}

void MacroEditorModel::recordMouseButton(int button, bool press, qint64 timestamp)
{
    if (!m_recording || button < 0 || button > highestButton)
        return;
    MacroAction event;
    event.type = MacroAction::MouseButton;
    // Recorded buttons are kept as text.
    event.webCode = QString::number(button);
    event.action = press ? mouseDown : mouseUp;
    record(std::move(event), timestamp);
}

void MacroEditorModel::record(MacroAction event, qint64 timestamp)
{
    // With the standard delay off, events at 1000 and 1120 are 120 apart, and a stamp earlier than
    // the last gives 0 rather than a negative delay.
    const qint64 delay = m_standardDelayOn ? m_standardDelay : std::max<qint64>(timestamp - m_lastEventTime, 0);
    // Kept up with the standard delay on as well, so that switching it off during a recording
    // measures from the last event and not from the start.
    m_lastEventTime = timestamp;
    const int first = int(m_record.actions.size());
    const bool withDelay = !m_record.actions.isEmpty();
    // The pause and the event are announced as one insertion: with 4 rows they become rows 4 and
    // 5. The first event of an empty list gets no pause and becomes row 0.
    beginInsertRows({}, first, first + (withDelay ? 1 : 0));
    if (withDelay) {
        MacroAction pause;
        pause.id = newId();
        pause.type = MacroAction::Delay;
        pause.action = QString();
        pause.delay = delay;
        m_record.actions.append(std::move(pause));
    }
    event.id = newId();
    m_record.actions.append(std::move(event));
    endInsertRows();
    changed();
}

void MacroEditorModel::rowChanged(int row)
{
    const QModelIndex at = index(row);
    // Without a list of roles this stands for all of them, so a new key code refreshes the label
    // too.
    emit dataChanged(at, at);
    changed();
}

void MacroEditorModel::changed()
{
    // Called after the rows are settled, so handlers of both signals see the finished list.
    emit macroChanged();
    emit edited(macro());
}

} // namespace pelmar
