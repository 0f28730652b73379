/*
 * Keeps the DPI screen's state in step with the session and writes the user's changes back. User
 * actions update the shown state through the private setters, then pass a full settings block to
 * writeDpiConfig(). In the other direction, session signals bring in model levels, a queued sync
 * from the block, or the level the mouse reports, and none of these paths writes to the mouse. The
 * setters signal only real changes, except that showValue() always announces the edit value.
 */
#include "dpi/DpiScreenModel.h"

#include "common/Logging.h"
#include "device/link/ConnectedMouse.h"
#include "dpi/DpiLevelToast.h"
#include "dpi/DpiRules.h"
#include "i18n/I18nSingleton.h"
#include "i18n/LanguageService.h"
#include "session/DeviceSession.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace pelmar {

// m_marks is computed from m_range, so m_range must stay declared before it. The toast's settings
// source looks at m_session on each call and so follows a change of session.
DpiScreenModel::DpiScreenModel(QObject *parent)
    : QObject(parent)
    , m_levels(dpi::builtInLevels())
    , m_range(dpi::builtInRange())
    , m_marks(dpi::sliderMarks(m_range))
    , m_toast(new DpiLevelToast(
          [this]() -> std::optional<MouseConfig> {
              return m_session ? m_session->mouseConfigInfo() : std::nullopt;
          },
          this))
{
    LanguageService *language = I18nSingleton::instance();
    m_toast->setLanguage(language);
    if (language)
        connect(language, &LanguageService::languageChanged, this, &DpiScreenModel::reinstallToast);
}

DpiScreenModel::~DpiScreenModel()
{
    // The toast is a child and is destroyed only after this object's own members, while its
    // settings source reads m_session. Emptying the callback slot here stops reports before that
    // member goes.
    m_toast->remove();
}

void DpiScreenModel::setSession(DeviceSession *session)
{
    if (session == m_session)
        return;
    // Drops all connections from the old session at once, so its late signals cannot change the
    // new session's state.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_toast->remove();
    m_session = session;
    emit sessionChanged();
    if (!session)
        return;

    connect(session, &DeviceSession::mouseDPIInfoChanged, this, &DpiScreenModel::takeModelLevels);
    connect(session, &DeviceSession::mouseDPIGroupsChanged, this, &DpiScreenModel::takeModelLevels);
    connect(session, &DeviceSession::dpiSyncDataChanged, this, &DpiScreenModel::scheduleSync);
    connect(session, &DeviceSession::mouseConfigInfoChanged, this, &DpiScreenModel::scheduleSync);
    connect(session, &DeviceSession::mouseDpiChanged, this, &DpiScreenModel::followMouseLevel);
    // Another profile can hold other DPI values, so the flag is raised to let the next sync take
    // them.
    connect(session, &DeviceSession::profileIndexChanged, this, [this] { m_session->setDpiSyncData(true); });
    // The toast reads the settings block when it fires, so a new block needs
    // no new callback; and the block now follows the mouse's own DPI button,
    // so reinstalling on every block change would restart the debounce on
    // every press.
    connect(session, &DeviceSession::connectedMouseChanged, this, &DpiScreenModel::reinstallToast);

    // The model's levels go in first, because the sync lays the block's values over them; the
    // other way round they would overwrite what the sync took.
    takeModelLevels();
    session->setDpiSyncData(true);
    // Queued directly as well, so the first sync does not depend on the flag's setter sending a
    // signal.
    scheduleSync();
    reinstallToast();
}

QVariantList DpiScreenModel::levelsList() const
{
    QVariantList list;
    for (const DpiLevel &level : m_levels)
        list.append(level.toVariantMap());
    return list;
}

QString DpiScreenModel::editText() const
{
    if (m_typedText)
        return *m_typedText;
    // Twelve significant digits keep large whole numbers out of exponent form; with the default
    // six, 1234567 would read 1.23457e+06.
    return std::isnan(m_editValue) ? QString() : QString::number(m_editValue, 'g', 12);
}

QVariantList DpiScreenModel::marksList() const
{
    QVariantList list;
    for (int mark : m_marks)
        list.append(mark);
    return list;
}

QString DpiScreenModel::selectedColor() const
{
    if (m_selected >= 0 && m_selected < m_levels.size())
        return m_levels.at(m_selected).dpiColor;
    return QString::fromLatin1(noLevelColor);
}

// Only the index changes in the block; its level values are written back as they were.
void DpiScreenModel::selectLevel(int position)
{
    setSelected(position);
    showValue(dpi::levelValue(m_levels, position));
    if (const auto *block = sessionBlock()) {
        MouseConfig config = **block;
        config.dpi_index = position;
        writeDpiConfig(config);
    }
}

// Only moves the shown values. Nothing reaches the levels or the device until releaseSlider()
// commits.
void DpiScreenModel::dragSlider(int value)
{
    showValue(std::max(value, m_range.min));
}

void DpiScreenModel::releaseSlider(int value)
{
    commitValue(value);
}

// The slider and the levels stay put while typing. Text that is not a number becomes NaN, which a
// commit turns into the range's minimum.
void DpiScreenModel::typeValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    m_editValue = ok ? value : std::numeric_limits<double>::quiet_NaN();
    m_typedText = text;
    emit editValueChanged();
}

void DpiScreenModel::commitEdit()
{
    commitValue(m_editValue);
}

void DpiScreenModel::commitValue(double typed)
{
    const int value = dpi::committedValue(typed, m_range);
    showValue(value);
    // Sorting may move the value to another position, so levels and selection are taken from the
    // result together. Both must be set before the block is built below, which reads them from the
    // members.
    const dpi::Commit commit = dpi::commitValue(m_levels, m_count, m_selected, value);
    setLevels(commit.levels);
    setSelected(commit.selected);
    if (const auto *block = sessionBlock())
        writeDpiConfig(dpi::withLevels(**block, m_levels, m_selected));
}

void DpiScreenModel::restoreDefaults()
{
    if (!m_session || m_session->mouseDPIGroups().isEmpty()) {
        qCInfo(lcDpi, "mouseDPIGroups is empty or not loaded, cannot reset to defaults.");
        return;
    }
    const QList<DpiLevel> &modelLevels = m_session->mouseDPIGroups();
    const DpiRange &modelRange = m_session->mouseDPIInfo();
    // The list is known not to be empty here, so the upper bound is at least 0.
    const int selected = std::clamp(modelRange.defaultSelected, 0, int(modelLevels.size()) - 1);
    setCount(modelRange.defaultCount);
    setSelected(selected);
    setLevels(modelLevels);
    showValue(selected < m_levels.size() ? m_levels.at(selected).dpiValue : m_range.min);

    // The screen already shows the defaults at this point; without a block only the write is left
    // out.
    const auto *block = sessionBlock();
    if (!block) {
        qCInfo(lcDpi, "mouseConfigInfo is null, cannot update device settings on reset.");
        return;
    }
    MouseConfig config = dpi::withLevels(**block, m_levels, selected);
    // withLevels() sets the index and the values but not the count.
    config.dpi_count = m_count;
    writeDpiConfig(config);
}

// Runs for either of the two model signals and takes both parts each time; the setters ignore the
// part that did not change.
void DpiScreenModel::takeModelLevels()
{
    if (!m_session)
        return;
    setLevels(m_session->mouseDPIGroups());
    setRange(m_session->mouseDPIInfo());
}

// The session may raise the sync flag and replace the settings block one
// after the other; the sync looks at both once they have settled.
void DpiScreenModel::scheduleSync()
{
    // Several signals in one turn of the event loop lead to a single sync.
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the sync, so a signal raised during it can queue another one.
        m_syncQueued = false;
        syncFromBlock();
    });
}

void DpiScreenModel::syncFromBlock()
{
    if (!m_session || !m_session->dpiSyncData())
        return;
    // Leaving here keeps the flag raised, so the sync is tried again when a settings block
    // arrives.
    const auto *block = sessionBlock();
    if (!block)
        return;
    const dpi::BlockSync sync = dpi::syncFromBlock(m_levels, **block);
    setLevels(sync.levels);
    setCount(sync.count);
    setSelected(sync.selected);
    showValue(dpi::levelValue(m_levels, m_selected));
    // Lowered last, once the block has been taken. From then on, block changes, including those
    // written by this screen, leave the shown state alone until the flag is raised again.
    m_session->setDpiSyncData(false);
}

// The mouse has already switched, so this only updates the display and writes nothing back. A
// level outside the list shows fallbackDpi.
void DpiScreenModel::followMouseLevel()
{
    if (!m_session || m_levels.isEmpty())
        return;
    setSelected(m_session->mouseDpi());
    showValue(dpi::levelValue(m_levels, m_selected));
}

void DpiScreenModel::reinstallToast()
{
    if (m_session && m_session->connectedMouse())
        m_toast->install(m_session->connectedMouse());
    else
        m_toast->remove();
}

// Without a connected mouse nothing is stored at all, neither in the session nor in the profile,
// so these do not run ahead of the device.
void DpiScreenModel::writeDpiConfig(const MouseConfig &config)
{
    if (!m_session || !m_session->connectedMouse()) {
        qCInfo(lcDpi, "connectedMouse is null, updateMouseConfigData skipped.");
        return;
    }
    // Keeps the mouse while the session may drop it during the writes below.
    const std::shared_ptr<ConnectedMouse> mouse = m_session->connectedMouse();
    m_session->setMouseConfigInfo(config);
    if (ProfileStore *profile = m_session->profile())
        profile->updateActiveMouseConfig(config);
    else
        qCInfo(lcDpi, "profile is null, updateMouseConfig skipped.");
    // Not awaited: the screen reports nothing about the device write.
    mouse->setMouseConfigData(config);
}

// Null stands for both no session and an empty block, so a caller has one test to make. The result
// points at the session's own optional; callers copy the block before changing it.
const std::optional<MouseConfig> *DpiScreenModel::sessionBlock() const
{
    if (!m_session || !m_session->mouseConfigInfo())
        return nullptr;
    return &m_session->mouseConfigInfo();
}

void DpiScreenModel::setLevels(const QList<DpiLevel> &levels)
{
    if (levels == m_levels)
        return;
    m_levels = levels;
    emit levelsChanged();
    // The selected colour is looked up in the levels, so it can change with them while the
    // selection stays.
    emit selectedColorChanged();
}

void DpiScreenModel::setRange(const DpiRange &range)
{
    if (range == m_range)
        return;
    m_range = range;
    // The marks share rangeChanged with the limits, so they must be renewed before it is sent.
    m_marks = dpi::sliderMarks(range);
    emit rangeChanged();
}

void DpiScreenModel::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    emit countChanged();
}

void DpiScreenModel::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
    emit selectedColorChanged();
}

void DpiScreenModel::showValue(int value)
{
    if (value != m_sliderValue) {
        m_sliderValue = value;
        emit sliderValueChanged();
    }
    m_editValue = value;
    m_typedText.reset();
    // Sent even for an equal number, since the box may hold typed text such as "02400" that has to
    // give way to "2400".
    emit editValueChanged();
}

} // namespace pelmar
