#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelmar::sim {

// Everything the mouse keeps across power cycles.
struct MouseMemory
{
    // Data bytes [settingsBegin, settingsEnd) of the last accepted settings
    // write; absent on a new mouse, which answers a read with erased bytes.
    std::optional<QByteArray> settingsBlock;
    QByteArray buttonTable;  // buttonTableSize bytes
    QByteArray macroBank;    // bank 0 as last committed, macro::bankSize bytes
    QString firmwareVersion; // "d.d.d"
    int batteryLevel = 100;  // percent
    bool charging = false;
    // Members of a stored file this version does not know, kept on save.
    nlohmann::ordered_json unknownMembers = nlohmann::ordered_json::object();

    // A new mouse: no settings, the factory button table, an erased macro bank.
    static MouseMemory factoryNew(const QString &firmwareVersion);

    nlohmann::ordered_json toJson() const;
    // std::nullopt (and *error set) when the document is not a memory image.
    static std::optional<MouseMemory> fromJson(const nlohmann::ordered_json &json, QString *error);

    static bool isValidFirmwareVersion(const QString &version);

    friend bool operator==(const MouseMemory &, const MouseMemory &) = default;
};

} // namespace pelmar::sim
