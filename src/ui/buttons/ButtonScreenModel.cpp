/*
 * Gives the button screen its data and carries out its actions on the current session. Texts,
 * restore states and the picture box are worked out from the session at each call, so the change
 * signals are what tell the view to read them again. A choice from the panel and a drop on a
 * button both become a ChosenFunction and go through assign, which updates the session, the
 * profile and the connected mouse in that order. Highlights are the panel's own state, one entry
 * per tab, and are cleared when a selection starts anew.
 */
#include "buttons/ButtonScreenModel.h"

#include "buttons/MousePictureBox.h"
#include "common/Logging.h"
#include "components/NotificationService.h"
#include "device/link/ConnectedMouse.h"
#include "i18n/LanguageService.h"
#include "session/ProfileStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace pelmar {

namespace {

// What the hotspots of the five assignable buttons are called for a screen
// reader, by slot.
const std::array<const char *, 5> slotNameKeys = {"leftButton", "rightButton", "middleButton", "backward", "forward"};

// The full-width colon between "Have set" and the function.
const QString messageSeparator = QStringLiteral("\uFF1A");

// An unknown tab falls through to the system section, so callers test isPanelTab first.
const KeySection &sectionOf(int tab)
{
    const KeyCatalogue &catalogue = keyCatalogue();
    switch (tab) {
    case ButtonScreenModel::KeyboardTab:
        return catalogue.keyboard;
    case ButtonScreenModel::InstructionTab:
        return catalogue.other;
    default:
        return catalogue.systemKey;
    }
}

// Relies on the tab values being consecutive, with SystemTab first and InstructionTab last.
bool isPanelTab(int tab)
{
    return tab >= ButtonScreenModel::SystemTab && tab <= ButtonScreenModel::InstructionTab;
}

// Accepts a function either as JSON text or as a map from QML. Text that does not parse and an
// empty map give std::nullopt; whether the JSON describes a function is left to
// ChosenFunction::fromJson.
std::optional<nlohmann::ordered_json> keyCodeJson(const QVariant &keyCode)
{
    if (keyCode.typeId() == QMetaType::QString || keyCode.typeId() == QMetaType::QByteArray) {
        nlohmann::ordered_json json =
            nlohmann::ordered_json::parse(keyCode.toString().toStdString(), nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded())
            return std::nullopt;
        return json;
    }
    const QVariantMap map = keyCode.toMap();
    if (map.isEmpty())
        return std::nullopt;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant &value = it.value();
        // Strings are tested first because a QString can also convert to double, which would turn
        // text into a number. Values that are neither text nor convertible to a number are left
        // out.
        if (value.typeId() == QMetaType::QString)
            json[it.key().toStdString()] = value.toString().toStdString();
        else if (value.canConvert<double>()) {
            // QML hands whole numbers over as doubles.
            const double number = value.toDouble();
            // 3.0 is stored as the integer 3, while 2.5 stays a double.
            if (number == std::floor(number))
                json[it.key().toStdString()] = qint64(number);
            else
                json[it.key().toStdString()] = number;
        }
    }
    return json;
}

} // namespace

ButtonScreenModel::ButtonScreenModel(QObject *parent)
    : QObject(parent)
{
}

void ButtonScreenModel::setSession(DeviceSession *session)
{
    if (m_session == session)
        return;
    // Without this the old session would go on triggering updates here after the switch.
    if (m_session)
        m_session->disconnect(this);
    m_session = session;
    if (m_session) {
        connect(m_session, &DeviceSession::mouseKeysChanged, this, &ButtonScreenModel::buttonsChanged);
        // The device name decides the factory variant, and with it which buttons count as
        // restorable, so the buttons are read again along with the picture.
        connect(m_session, &DeviceSession::deviceNameChanged, this, &ButtonScreenModel::buttonsChanged);
        connect(m_session, &DeviceSession::deviceNameChanged, this, &ButtonScreenModel::pictureBoxChanged);
        connect(m_session, &DeviceSession::selKeyIndexChanged, this, &ButtonScreenModel::onSelectionChanged);
        // Takes over the selection the session already has, so that the next change is compared
        // with this session and not with the previous one.
        m_lastSelection = m_session->selKeyIndex();
    }
    emit sessionChanged();
    emit buttonsChanged();
    emit pictureBoxChanged();
}

void ButtonScreenModel::setI18n(LanguageService *i18n)
{
    if (m_i18n == i18n)
        return;
    if (m_i18n)
        m_i18n->disconnect(this);
    m_i18n = i18n;
    // Button texts are translated when read, so a language change has to announce them as changed.
    if (m_i18n)
        connect(m_i18n, &LanguageService::textsChanged, this, &ButtonScreenModel::buttonsChanged);
    emit i18nChanged();
    emit buttonsChanged();
}

// Without a language service the key itself is the text.
QString ButtonScreenModel::translate(const QString &key) const
{
    return m_i18n ? m_i18n->plain(key) : key;
}

Translate ButtonScreenModel::translator() const
{
    // The returned function captures this model and must not be used after the model is gone.
    return [this](const QString &key) { return translate(key); };
}

FactoryVariant ButtonScreenModel::factoryVariant() const
{
    return factoryVariantFor(m_session ? m_session->deviceName() : QString());
}

QStringList ButtonScreenModel::buttonTexts() const
{
    QStringList texts;
    if (!m_session)
        return texts;
    for (const ButtonAction &action : m_session->mouseKeys()) {
        // A macro's name is the user's own text, never a key to look up.
        texts.append(action.type == ActionType::Macro ? action.keyName : translate(action.keyName));
    }
    return texts;
}

// Joins each button's slot name with its function, in the order of buttonTexts.
QStringList ButtonScreenModel::hotspotNames() const
{
    const QStringList texts = buttonTexts();
    QStringList names;
    for (qsizetype position = 0; position < texts.size(); ++position) {
        // Positions past the five named slots get a number counted from 1: position 5 becomes "6".
        const QString slot = position < qsizetype(slotNameKeys.size())
            ? translate(QLatin1String(slotNameKeys[size_t(position)]))
            : QString::number(position + 1);
        names.append(m_i18n ? m_i18n->plain(QStringLiteral("a11yButtonHotspot"),
                                            {{QStringLiteral("slot"), slot}, {QStringLiteral("function"), texts.at(position)}})
                            : slot + QStringLiteral(": ") + texts.at(position));
    }
    return names;
}

// One bool per button in table order, true where the action differs from the factory one for this
// device.
QVariantList ButtonScreenModel::restorable() const
{
    QVariantList list;
    if (!m_session)
        return list;
    const FactoryVariant variant = factoryVariant();
    for (const ButtonAction &action : m_session->mouseKeys())
        list.append(!isAtFactoryAction(action, variant));
    return list;
}

bool ButtonScreenModel::restoreAllEnabled() const
{
    return m_session && !isTableAtFactory(m_session->mouseKeys(), factoryVariant());
}

QVariantMap ButtonScreenModel::pictureBox() const
{
    return MousePictureBox::forDevice(m_session ? m_session->deviceName() : QString()).toVariantMap();
}

QVariantList ButtonScreenModel::highlights() const
{
    QVariantList list;
    for (const auto &highlight : m_highlights) {
        if (highlight)
            list.append(QVariantMap{{QStringLiteral("group"), highlight->first}, {QStringLiteral("row"), highlight->second}});
        else
            list.append(QVariant());
    }
    return list;
}

// The positions of groups and rows in this list are the indexes that rowAt, rowKeyCode and
// chooseRow take, so nothing may be filtered or sorted here alone.
QVariantList ButtonScreenModel::groups(int tab) const
{
    QVariantList groups;
    if (!isPanelTab(tab))
        return groups;
    for (const KeyGroup &group : sectionOf(tab).list) {
        QVariantList rows;
        for (const KeyInfo &row : group.keycodes) {
            rows.append(QVariantMap{
                {QStringLiteral("name"), row.name},
                {QStringLiteral("desc"), row.desc},
                {QStringLiteral("type"), row.type},
                {QStringLiteral("code1"), row.code1},
                {QStringLiteral("code2"), row.code2},
                {QStringLiteral("code3"), row.code3},
            });
        }
        groups.append(QVariantMap{{QStringLiteral("name"), group.name}, {QStringLiteral("rows"), rows}});
    }
    return groups;
}

// Checks tab, group and row in turn and gives nullptr for the first one out of range. The result
// points into the catalogue's list, not to a copy.
const KeyInfo *ButtonScreenModel::rowAt(int tab, int group, int row) const
{
    if (!isPanelTab(tab))
        return nullptr;
    const QList<KeyGroup> &groups = sectionOf(tab).list;
    if (group < 0 || group >= groups.size())
        return nullptr;
    const QList<KeyInfo> &rows = groups.at(group).keycodes;
    if (row < 0 || row >= rows.size())
        return nullptr;
    return &rows.at(row);
}

std::optional<ChosenFunction> ButtonScreenModel::chosenFromRow(int tab, int group, int row) const
{
    const KeyInfo *info = rowAt(tab, group, row);
    if (!info)
        return std::nullopt;
    // rowAt has already refused other tabs, so the default case is the instruction tab.
    switch (tab) {
    case SystemTab:
        return ChosenFunction::fromSystemRow(*info, translator());
    case KeyboardTab:
        return ChosenFunction::fromKeyboardRow(*info);
    default:
        return ChosenFunction::fromInstructionRow(*info);
    }
}

// The JSON text has the form dropOn accepts as a string, so a row can be dragged onto a button. A
// row that does not exist gives an empty string.
QString ButtonScreenModel::rowKeyCode(int tab, int group, int row) const
{
    const std::optional<ChosenFunction> chosen = chosenFromRow(tab, group, row);
    return chosen ? QString::fromStdString(chosen->toJson().dump()) : QString();
}

void ButtonScreenModel::selectButton(int position)
{
    // Negative positions are ignored, so this cannot clear a selection. There is no upper limit
    // here; assign refuses a position beyond the table.
    if (m_session && position >= 0)
        m_session->setSelKeyIndex(position);
}

void ButtonScreenModel::onSelectionChanged()
{
    const int selection = m_session ? m_session->selKeyIndex() : -1;
    // The panel opens anew when a button is selected after none was: nothing
    // is highlighted in it yet.
    if (m_lastSelection < 0 && selection >= 0) {
        // Going from -1 to 2 clears the highlights of the three tabs, while going from 2 to 3
        // keeps them.
        m_highlights = {{}, {}, {}};
        emit highlightsChanged();
    }
    m_lastSelection = selection;
}

// Assigns a panel row to the selected button. The highlight and the message come only after assign
// succeeds, so a refused choice leaves the panel as it was.
bool ButtonScreenModel::chooseRow(int tab, int group, int row)
{
    if (!m_session || m_session->selKeyIndex() < 0)
        return false;
    const std::optional<ChosenFunction> chosen = chosenFromRow(tab, group, row);
    if (!chosen || !assign(m_session->selKeyIndex(), *chosen))
        return false;
    // The tab is a valid index here, because chosenFromRow gives nothing for a tab outside the
    // panel.
    m_highlights[tab] = std::make_pair(group, row);
    emit highlightsChanged();
    showMessage(translate(QStringLiteral("haveSet")) + messageSeparator + translate(rowAt(tab, group, row)->name));
    return true;
}

// Assigns dropped data to the button it lands on, whatever button is selected, and leaves
// selection and highlights alone.
bool ButtonScreenModel::dropOn(int position, const QVariant &keyCode)
{
    if (!m_session)
        return false;
    // Tested before the data is read, so a drop on the left button gets this message even when its
    // data is not a function.
    if (position == leftButton) {
        showMessage(translate(QStringLiteral("leftBtnNoChange")));
        return false;
    }
    const std::optional<nlohmann::ordered_json> json = keyCodeJson(keyCode);
    const std::optional<ChosenFunction> chosen = json ? ChosenFunction::fromJson(*json) : std::nullopt;
    if (!chosen) {
        qCWarning(lcUi).noquote() << "dropped data is not a function:" << keyCode.toString();
        return false;
    }
    if (!assign(position, *chosen))
        return false;
    showMessage(translate(QStringLiteral("haveSet")) + messageSeparator
                + (chosen->type == ActionType::Macro ? chosen->keyName : translate(chosen->keyName)));
    return true;
}

// The shared last step of chooseRow and dropOn, which must have checked that there is a session.
// True means the session and profile were updated; it does not tell whether a mouse was connected
// or accepted the table.
bool ButtonScreenModel::assign(int position, const ChosenFunction &chosen)
{
    if (position == leftButton) {
        showMessage(translate(QStringLiteral("leftBtnNoChange")));
        return false;
    }
    // Works on a copy, so the session's table changes only as a whole, through setMouseKeys.
    ButtonTable keys = m_session->mouseKeys();
    if (position < 0 || position >= keys.size())
        return false;
    // The old action is read by its place in the table, but the new one replaces the entry whose
    // index equals the position. The two agree only while entry 3, for example, has index 3.
    const ButtonAction assigned = assignFunction(keys.at(position), chosen);
    std::replace_if(keys.begin(), keys.end(), [position](const ButtonAction &k) { return k.index == position; },
                    assigned);

    m_session->setMouseKeys(keys);
    m_session->profile()->updateActiveMouseKeys(keys);
    // Sent without waiting: the screen shows no device error.
    if (const std::shared_ptr<ConnectedMouse> &mouse = m_session->connectedMouse())
        mouse->setMouseKeys(keys);
    return true;
}

void ButtonScreenModel::restoreButton(int position)
{
    if (!m_session)
        return;
    // Clearing the selection first means that the next button selected starts with no highlights,
    // so no row from before the restore stays marked.
    m_session->setSelKeyIndex(-1);
    m_session->resetSingleKey(m_session->connectedMouse(), position);
}

void ButtonScreenModel::restoreAll()
{
    if (!m_session)
        return;
    // Clears the selection for the same reason as restoreButton, then resets the whole table.
    m_session->setSelKeyIndex(-1);
    m_session->resetAllMouseKeys(m_session->connectedMouse());
}

void ButtonScreenModel::showMessage(const QString &text) const
{
    NotificationService::Toast toast;
    toast.title = text;
    toast.status = NotificationService::info;
    toast.durationMs = messageDurationMs;
    toast.isClosable = true;
    toast.position = NotificationService::top;
    NotificationService::instance()->show(toast);
}

} // namespace pelmar
