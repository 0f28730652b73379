/*
 * Converts the simulated mouse's lasting memory to and from the JSON kept on disk, and builds the
 * state of a new mouse. Byte blocks travel as hex text of a fixed length, and both directions
 * share one set of key names. Reading is strict about the known members, where one bad value
 * rejects the whole document, but collects unfamiliar members so that the next write puts them
 * back.
 */
#include "device/sim/MouseMemory.h"

#include "device/sim/FirmwareProtocol.h"

#include <QRegularExpression>

namespace pelmar::sim {
namespace {

// These names are the stored format: after a rename, existing files would fail in fromJson(), and
// MouseMemoryFile::update() would move them aside as unusable.
constexpr const char *keySettings = "settingsBlock";
constexpr const char *keyButtons = "buttonTable";
constexpr const char *keyMacroBank = "macroBank";
constexpr const char *keyVersion = "firmwareVersion";
constexpr const char *keyBattery = "batteryLevel";
constexpr const char *keyCharging = "charging";

// Two lower-case digits per byte, so the bytes 0x0a 0xff become "0aff".
std::string toHex(const QByteArray &bytes)
{
    return bytes.toHex().toStdString();
}

// `size` counts bytes, not digits: for a size of 2, "0aff" is accepted, while "0af" and "0aff00"
// are refused.
std::optional<QByteArray> fromHex(const nlohmann::ordered_json &value, qsizetype size)
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    const QByteArray hex = QByteArray::fromStdString(text);
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]*$"));
    // QByteArray::fromHex() skips characters that are not hex digits instead of failing, so bad
    // text has to be caught before decoding.
    if (hex.size() != size * 2 || !hexDigits.match(QString::fromLatin1(hex)).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(hex);
}

} // namespace

MouseMemory MouseMemory::factoryNew(const QString &firmwareVersion)
{
    MouseMemory memory;
    memory.buttonTable = QByteArray(reinterpret_cast<const char *>(factoryButtonTable.data()),
                                    buttonTableSize);
    memory.macroBank = QByteArray(macro::bankSize, char(erasedByte));
    memory.firmwareVersion = firmwareVersion;
    return memory;
}

bool MouseMemory::isValidFirmwareVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]\\.[0-9]\\.[0-9]$"));
    return pattern.match(version).hasMatch();
}

// The object keeps insertion order, so the known members come first, in the order of the
// assignments below.
nlohmann::ordered_json MouseMemory::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json[keyVersion] = firmwareVersion.toStdString();
    json[keyBattery] = batteryLevel;
    json[keyCharging] = charging;
    // An absent block is written as an explicit null, because fromJson() refuses a document
    // without this key.
    json[keySettings] = settingsBlock ? nlohmann::ordered_json(toHex(*settingsBlock))
                                      : nlohmann::ordered_json(nullptr);
    json[keyButtons] = toHex(buttonTable);
    json[keyMacroBank] = toHex(macroBank);
    if (unknownMembers.is_object()) {
        for (auto it = unknownMembers.begin(); it != unknownMembers.end(); ++it)
            json[it.key()] = it.value();
    }
    return json;
}

// Fills a local object and returns it only at the end, so a document that fails halfway never
// yields a partly loaded memory.
std::optional<MouseMemory> MouseMemory::fromJson(const nlohmann::ordered_json &json, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!json.is_object())
        return fail(QStringLiteral("not a JSON object"));

    MouseMemory memory;
    const auto version = json.find(keyVersion);
    if (version == json.end() || !version->is_string())
        return fail(QStringLiteral("missing firmwareVersion"));
    memory.firmwareVersion = QString::fromStdString(version->get<std::string>());
    if (!isValidFirmwareVersion(memory.firmwareVersion))
        return fail(QStringLiteral("bad firmwareVersion"));

    // The accepted range is that of one byte, not of a percentage: 101 to 255 pass as well. The
    // type check comes first because get<int>() throws on a string and would cut a fraction off
    // silently.
    const auto battery = json.find(keyBattery);
    if (battery == json.end() || !battery->is_number_integer() || battery->get<int>() < 0
        || battery->get<int>() > 255)
        return fail(QStringLiteral("bad batteryLevel"));
    memory.batteryLevel = battery->get<int>();
    const auto charging = json.find(keyCharging);
    if (charging == json.end() || !charging->is_boolean())
        return fail(QStringLiteral("bad charging"));
    memory.charging = charging->get<bool>();

    const auto settings = json.find(keySettings);
    if (settings == json.end())
        return fail(QStringLiteral("missing settingsBlock"));
    // With null, settingsBlock stays empty, which means a mouse that holds no settings; text of
    // the wrong form is an error, not an empty block.
    if (!settings->is_null()) {
        memory.settingsBlock = fromHex(*settings, settingsSize);
        if (!memory.settingsBlock)
            return fail(QStringLiteral("bad settingsBlock"));
    }
    const auto buttons = json.find(keyButtons);
    // A missing key takes the same way out as malformed hex; the end iterator must not be
    // dereferenced.
    const auto table = buttons == json.end() ? std::nullopt : fromHex(*buttons, buttonTableSize);
    if (!table)
        return fail(QStringLiteral("bad buttonTable"));
    memory.buttonTable = *table;
    const auto bank = json.find(keyMacroBank);
    const auto image = bank == json.end() ? std::nullopt : fromHex(*bank, macro::bankSize);
    if (!image)
        return fail(QStringLiteral("bad macroBank"));
    memory.macroBank = *image;

    // A member newly read above must also be listed here. Otherwise it would be collected as
    // unknown too, and toJson(), which writes the unknown members last, would overwrite its
    // current value with the old one.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string &key = it.key();
        if (key != keyVersion && key != keyBattery && key != keyCharging && key != keySettings
            && key != keyButtons && key != keyMacroBank)
            memory.unknownMembers[key] = it.value();
    }
    return memory;
}

} // namespace pelmar::sim
