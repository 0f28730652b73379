/*
 * Builds the device stack on first need and hands it to the commands, along with output and exit
 * codes. setUpDevices() stacks backend, tap, registry and link in that order, each made from the
 * ones before. connectMouse() picks a device from the sorted list and opens a channel on the link.
 * The tap sees the traffic, which lets the last two methods tell whether a mouse answered.
 */
#include "CtlContext.h"

#include "ExitCode.h"

#include "device/hid/HidRegistry.h"
#include "device/hid/HidapiBackend.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/MouseProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/MouseMemoryFile.h"
#include "device/sim/SimulatedBackend.h"
#include "i18n/LocaleTable.h"
#include "storage/KeyValueStore.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace pelmar::ctl {
namespace {

void writeLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    // Flushed line by line, so that output to a pipe appears at once and stays in order with the
    // other stream.
    std::fflush(stream);
}

} // namespace

CtlContext::CtlContext(GlobalOptions options)
    : m_options(std::move(options))
{
}

CtlContext::~CtlContext()
{
    // The mouse and the link go before the devices they talk to.
    m_mouse.reset();
    m_link.reset();
    // The registry was built on the tap and the store, so it goes before both. The backend and the
    // store are freed after this body, as members in reverse order of declaration; moving those
    // declarations would change that.
    m_registry.reset();
    m_tapped.reset();
}

Translate CtlContext::translate() const
{
    const LocaleTable &table = LocaleTable::forLanguage(m_options.lang);
    // A key without a text is shown as the key itself. The returned function refers to the table,
    // so the table must outlive it.
    return [&table](const QString &key) { return table.text(key).value_or(key); };
}

void CtlContext::print(const QString &line) const
{
    writeLine(stdout, line);
}

void CtlContext::printJson(const nlohmann::ordered_json &json) const
{
    print(QString::fromStdString(json.dump(2)));
}

int CtlContext::fail(const QString &message) const
{
    writeLine(stderr, QStringLiteral("pelmarctl: ") + message);
    return Failed;
}

int CtlContext::usageError(const QString &message) const
{
    writeLine(stderr, QStringLiteral("pelmarctl: ") + message);
    return Usage;
}

bool CtlContext::setUpDevices()
{
    // Set-up is tried once. The registry exists only after a success, so after a failure later
    // calls return false without printing the reason again.
    if (m_devicesSetUp)
        return bool(m_registry);
    m_devicesSetUp = true;

    if (m_options.simulate) {
        const auto preset = sim::SimulatedMousePreset::byName(*m_options.simulate);
        Q_ASSERT(preset); // checked with the command line
        auto backend = std::make_unique<sim::SimulatedBackend>();
        m_simulated = backend->addMouse(*preset);
        QString error;
        // The file is chosen by the preset's name, so the memory of one preset is not loaded into
        // another.
        if (!m_simulated->attachStorage(sim::MouseMemoryFile::defaultPath(preset->name), &error)) {
            fail(QStringLiteral("cannot keep the simulated mouse's memory: ") + error);
            return false;
        }
        // A simulated mouse that takes frames and never answers, for trying
        // out (and testing) what the tool does with a mouse that hangs.
        if (qEnvironmentVariableIntValue("PELMAR_SIM_SILENT") == 1)
            m_simulated->setSilent(true);
        m_backend = std::move(backend);
    } else if (qEnvironmentVariableIsSet("PELMAR_NO_REAL_HID")) {
        // Being set is enough, whatever the value. --simulate is tested first and therefore works
        // with the variable set.
        fail(QStringLiteral("real HID devices are disabled (PELMAR_NO_REAL_HID is set); use --simulate"));
        return false;
    } else {
        m_backend = std::make_unique<HidapiBackend>();
    }

    m_store = std::make_unique<KeyValueStore>();
    // The registry gets the tap instead of the backend, so what it opens is traced and counted for
    // deviceAnswered() and framesUnanswered().
    m_tapped = std::make_unique<TappedBackend>(*m_backend, m_options.trace, protocol::replyTimeout);
    m_registry = std::make_unique<HidRegistry>(*m_tapped, *m_store);
    // The link looks addresses up through a plain pointer to the registry, which is why it must be
    // destroyed first.
    m_link = std::make_unique<DeviceLinkContext>(
        [registry = m_registry.get()](const QString &address) { return registry->lookup(address); });
    return true;
}

std::optional<QList<HidDeviceInfo>> CtlContext::matchingDevices()
{
    if (!setUpDevices())
        return std::nullopt;
    QList<HidDeviceInfo> devices = m_registry->allMatchingDevices();
    // Stable, so mice of one vendor keep the registry's order, and with it the choice of the first
    // match in connectMouse().
    std::stable_sort(devices.begin(), devices.end(),
                     [](const HidDeviceInfo &a, const HidDeviceInfo &b) { return a.vendorId < b.vendorId; });
    return devices;
}

ConnectedMouse *CtlContext::connectMouse()
{
    // A connected mouse is reused. A failed attempt is not remembered, so the next call searches
    // again.
    if (m_mouse)
        return m_mouse.get();
    const auto devices = matchingDevices();
    if (!devices)
        return nullptr;
    // Without --device the first entry matches. Otherwise part of the name is enough, in upper or
    // lower case; a device without a product name counts as having an empty one and is passed
    // over.
    const auto picked = std::find_if(devices->begin(), devices->end(), [this](const HidDeviceInfo &d) {
        return m_options.deviceName.isEmpty()
               || d.productName.value_or(QString()).contains(m_options.deviceName, Qt::CaseInsensitive);
    });
    if (picked == devices->end()) {
        fail(m_options.deviceName.isEmpty()
                 ? QStringLiteral("no mouse found")
                 : QStringLiteral("no mouse named \"%1\" found").arg(m_options.deviceName));
        return nullptr;
    }
    auto channel = CommandChannel::create(*m_link, picked->address);
    if (!channel) {
        fail(QStringLiteral("cannot open the mouse"));
        return nullptr;
    }
    m_mouse = std::make_unique<ConnectedMouse>(std::move(channel));
    return m_mouse.get();
}

std::optional<CtlContext::SessionParts> CtlContext::sessionParts()
{
    if (!setUpDevices())
        return std::nullopt;
    return SessionParts{*m_registry, *m_link, *m_store};
}

bool CtlContext::deviceAnswered() const
{
    // Covers the whole run, so it cannot tell whether one particular request was answered; for
    // that, compare framesUnanswered() before and after. Before set-up it is false.
    return m_tapped && m_tapped->reportsReceived() > 0;
}

qint64 CtlContext::framesUnanswered() const
{
    return m_tapped ? m_tapped->framesUnanswered() : 0;
}

} // namespace pelmar::ctl
