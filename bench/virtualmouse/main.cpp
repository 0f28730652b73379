// A mouse made in the kernel through /dev/uhid that answers with the
// simulated mouse's firmware model, so that the program's real HID path
// (hidapi on hidraw, udev) can be tested end to end without hardware.
//
// It makes the configuration interface (usage page 0xFF01, usage 0x10,
// 64-byte reports without report IDs) and a boot mouse interface beside it,
// as a real mouse does, keeps the mouse's memory in a file, and can be made
// silent, slow, or unplugged after some commands. With --keyboard it is a
// keyboard instead, a boot keyboard interface and a vendor-defined one of the
// keyboard's own, for the tests that the mouse's vendors' other devices stay
// closed. Commands on the control
// FIFO act on it while it runs: "dpi" (the DPI button), "dpi-after N" (the
// DPI button right after the Nth frame from now), "battery LEVEL CHARGING",
// "silent 0|1", "latency MS" (every reply), "late-once MS" (the next reply
// only comes this much later), "unplug", "plug", "quit".
#include "UhidDevice.h"

#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedMousePreset.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <unistd.h>

using namespace pelmar;
using namespace pelmar::virtualmouse;

namespace {

constexpr int reportSize = 64;

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

int parseNumber(const QString &text, int base, bool *ok)
{
    QString digits = text;
    if (base == 16 && digits.startsWith(QLatin1String("0x")))
        digits = digits.mid(2);
    return digits.toInt(ok, base);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "pelmar-virtual-mouse: %s\n", qPrintable(message));
    return 1;
}

// Which interfaces the device has.
enum class Interfaces { ConfigurationAndBootMouse, ConfigurationOnly, Keyboard };

// The whole mouse: its interfaces in the kernel and the firmware behind them.
class VirtualMouse : public QObject
{
public:
    VirtualMouse(sim::MouseFirmware &firmware, Interfaces interfaces, QString framesPath)
        : m_firmware(firmware)
        , m_framesPath(std::move(framesPath))
    {
        const sim::SimulatedMousePreset &preset = firmware.preset();
        const QString phys = QStringLiteral("pelmar-virtual-mouse/%1").arg(QCoreApplication::applicationPid());
        const auto interface = [&](int number, QByteArray descriptor) {
            return std::make_unique<UhidDevice>(UhidDescription{preset.productName,
                                                                phys + QStringLiteral("/input%1").arg(number), QString(),
                                                                preset.vendorId, preset.productId, std::move(descriptor)});
        };
        if (interfaces == Interfaces::Keyboard) {
            m_others.push_back(interface(0, bootKeyboardDescriptor()));
            m_others.push_back(interface(1, keyboardSettingsDescriptor()));
            return;
        }
        if (interfaces == Interfaces::ConfigurationAndBootMouse)
            m_others.push_back(interface(0, bootMouseDescriptor()));
        m_config = interface(1, configurationDescriptor());
        connect(m_config.get(), &UhidDevice::outputReport, this, [this](const QByteArray &data) { onFrame(data); });
        connect(&m_firmware, &sim::MouseFirmware::reportSent, this,
                [this](const QByteArray &data) { m_config->sendInput(data); });
    }

    bool plug(QString *error)
    {
        for (const auto &other : m_others) {
            if (!other->create(error))
                return false;
        }
        return !m_config || m_config->create(error);
    }

    void unplug()
    {
        // Replies still on their way are lost with the link.
        m_firmware.resetLink();
        if (m_config)
            m_config->destroy();
        for (const auto &other : m_others)
            other->destroy();
    }

    void pressDpiButtonAfter(int frames) { m_pressAfter = frames; }

    void unplugAfter(int frames, int replugAfterMs)
    {
        m_unplugAfter = frames;
        m_replugAfterMs = replugAfterMs;
    }

private:
    void onFrame(const QByteArray &data)
    {
        if (!m_framesPath.isEmpty()) {
            QFile log(m_framesPath);
            if (log.open(QIODevice::Append | QIODevice::Text))
                log.write(QStringLiteral("> 00 %1\n").arg(hexBytes(data)).toLatin1());
        }
        if (data.size() != reportSize) {
            m_firmware.recordProtocolError(data, QStringLiteral("output report of %1 bytes").arg(data.size()));
            return;
        }
        m_firmware.receiveFrame(data);
        if (m_pressAfter > 0 && --m_pressAfter == 0)
            m_firmware.pressDpiButton();
        if (m_unplugAfter > 0 && --m_unplugAfter == 0) {
            // After this frame's command has taken effect, before its reply.
            unplug();
            std::fprintf(stderr, "pelmar-virtual-mouse: unplugged\n");
            if (m_replugAfterMs >= 0) {
                QTimer::singleShot(m_replugAfterMs, this, [this] {
                    QString error;
                    if (!plug(&error))
                        std::fprintf(stderr, "pelmar-virtual-mouse: %s\n", qPrintable(error));
                    else
                        std::fprintf(stderr, "pelmar-virtual-mouse: plugged in again\n");
                });
            }
        }
    }

    sim::MouseFirmware &m_firmware;
    QString m_framesPath;
    std::unique_ptr<UhidDevice> m_config; // none on a keyboard
    std::vector<std::unique_ptr<UhidDevice>> m_others;
    int m_pressAfter = 0;
    int m_unplugAfter = 0;
    int m_replugAfterMs = -1;
};

void runControlLine(const QString &line, VirtualMouse &mouse, sim::MouseFirmware &firmware)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString &command = words.first();
    QString error;
    if (command == QLatin1String("dpi")) {
        firmware.pressDpiButton();
    } else if (command == QLatin1String("dpi-after") && words.size() == 2) {
        mouse.pressDpiButtonAfter(words.at(1).toInt());
    } else if (command == QLatin1String("battery") && words.size() == 3) {
        firmware.changeBattery(words.at(1).toInt(), words.at(2).toInt() != 0);
    } else if (command == QLatin1String("silent") && words.size() == 2) {
        firmware.setSilent(words.at(1).toInt() != 0);
    } else if (command == QLatin1String("latency") && words.size() == 2) {
        firmware.setReplyLatency(words.at(1).toInt());
    } else if (command == QLatin1String("late-once") && words.size() == 2) {
        firmware.delayNextReply(words.at(1).toInt());
    } else if (command == QLatin1String("unplug")) {
        mouse.unplug();
    } else if (command == QLatin1String("plug")) {
        if (!mouse.plug(&error))
            std::fprintf(stderr, "pelmar-virtual-mouse: %s\n", qPrintable(error));
    } else if (command == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else {
        std::fprintf(stderr, "pelmar-virtual-mouse: unknown control line: %s\n", qPrintable(line));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmar-virtual-mouse"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A mouse in the kernel (uhid) that answers as the simulated mouse does"));
    parser.addHelpOption();
    const QCommandLineOption presetOption(QStringLiteral("preset"),
                                          QStringLiteral("Mouse to be: %1").arg(sim::SimulatedMousePreset::names().join(QLatin1String(", "))),
                                          QStringLiteral("name"), QStringLiteral("cable"));
    const QCommandLineOption vendorOption(QStringLiteral("vendor"), QStringLiteral("Vendor ID (hex) instead of the preset's"), QStringLiteral("hex"));
    const QCommandLineOption productOption(QStringLiteral("product"), QStringLiteral("Product ID (hex) instead of the preset's"), QStringLiteral("hex"));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("Product name instead of the preset's"), QStringLiteral("text"));
    const QCommandLineOption noBootOption(QStringLiteral("no-boot-mouse"), QStringLiteral("Only the configuration interface"));
    const QCommandLineOption keyboardOption(QStringLiteral("keyboard"), QStringLiteral("A keyboard instead: a boot keyboard interface and a vendor-defined one (0xFF00, usage 0x01)"));
    const QCommandLineOption memoryOption(QStringLiteral("memory"), QStringLiteral("Keep the mouse's memory in this file"), QStringLiteral("file"));
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Append every output report received to this file"), QStringLiteral("file"));
    const QCommandLineOption latencyOption(QStringLiteral("latency"), QStringLiteral("Milliseconds before each reply"), QStringLiteral("ms"), QStringLiteral("1"));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Take frames and never answer"));
    const QCommandLineOption unplugOption(QStringLiteral("unplug-after"), QStringLiteral("Unplug right after this many frames"), QStringLiteral("n"));
    const QCommandLineOption replugOption(QStringLiteral("replug-after"), QStringLiteral("Plug in again this many ms after an unplug"), QStringLiteral("ms"));
    const QCommandLineOption controlOption(QStringLiteral("control"), QStringLiteral("Read control lines from this FIFO"), QStringLiteral("fifo"));
    parser.addOptions({presetOption, vendorOption, productOption, nameOption, noBootOption, keyboardOption, memoryOption, framesOption,
                       latencyOption, silentOption, unplugOption, replugOption, controlOption});
    parser.process(app);

    std::optional<sim::SimulatedMousePreset> preset = sim::SimulatedMousePreset::byName(parser.value(presetOption));
    if (!preset)
        return fail(QStringLiteral("no preset %1").arg(parser.value(presetOption)));
    bool ok = true;
    if (parser.isSet(vendorOption))
        preset->vendorId = parseNumber(parser.value(vendorOption), 16, &ok);
    if (ok && parser.isSet(productOption))
        preset->productId = parseNumber(parser.value(productOption), 16, &ok);
    if (!ok)
        return fail(QStringLiteral("vendor and product IDs are hex numbers"));
    if (parser.isSet(nameOption))
        preset->productName = parser.value(nameOption);

    sim::MouseFirmware firmware(*preset);
    QString error;
    if (parser.isSet(memoryOption) && !firmware.attachStorage(parser.value(memoryOption), &error))
        return fail(error);
    firmware.setReplyLatency(parser.value(latencyOption).toInt());
    firmware.setSilent(parser.isSet(silentOption));

    const Interfaces interfaces = parser.isSet(keyboardOption) ? Interfaces::Keyboard
                                  : parser.isSet(noBootOption) ? Interfaces::ConfigurationOnly
                                                               : Interfaces::ConfigurationAndBootMouse;
    VirtualMouse mouse(firmware, interfaces, parser.value(framesOption));
    if (parser.isSet(unplugOption)) {
        mouse.unplugAfter(parser.value(unplugOption).toInt(),
                          parser.isSet(replugOption) ? parser.value(replugOption).toInt() : -1);
    }

    std::unique_ptr<QSocketNotifier> control;
    if (parser.isSet(controlOption)) {
        // Opened for writing too, so that the FIFO never reads as ended when
        // a writer closes it.
        const int fd = ::open(QFile::encodeName(parser.value(controlOption)).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return fail(QStringLiteral("cannot open %1").arg(parser.value(controlOption)));
        control = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(control.get(), &QSocketNotifier::activated, &app, [fd, pending, &mouse, &firmware] {
            char buffer[256];
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length <= 0)
                return;
            pending->append(buffer, length);
            qsizetype end = 0;
            while ((end = pending->indexOf('\n')) >= 0) {
                runControlLine(QString::fromUtf8(pending->left(end)), mouse, firmware);
                pending->remove(0, end + 1);
            }
        });
    }

    if (!mouse.plug(&error))
        return fail(error);
    // Ended by a signal, the devices go with the /dev/uhid files.
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    std::signal(SIGINT, [](int) { std::_Exit(0); });
    return app.exec();
}
