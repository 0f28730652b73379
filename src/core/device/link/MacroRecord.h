#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelmar {

// One step of a macro: a key, a delay or a mouse button.
struct MacroAction
{
    enum Type { Key = 1, Delay = 2, MouseButton = 3 };

    QString id;       // unique within its macro
    int type = Key;
    // Key actions: the key code name ("KeyA"), empty while not set yet.
    // Mouse-button actions: the button number 0..4, kept as the text or the
    // number it was stored as. Invalid (absent) for delays.
    QVariant webCode;
    QString action;   // "keydown"/"keyup", "mousedown"/"mouseup", "" or "time"
    std::optional<qint64> delay; // delay actions: milliseconds
    nlohmann::ordered_json unknownMembers = nlohmann::ordered_json::object();

    // webCode as text; a number gives its decimal digits, so "1" and 1 compare alike.
    QString webCodeText() const;

    nlohmann::ordered_json toJson() const;
    // Nothing when `json` is not an object or a member holds a value its field
    // cannot take. Numbers with a fraction are read as their whole part.
    static std::optional<MacroAction> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const MacroAction &) const = default;
};

// A stored macro: its name, play mode and actions in play order. Members
// written by other versions are carried along untouched.
struct MacroRecord
{
    QString name;
    int type = 0;     // play mode: 0, 2, 3 or 4
    QList<MacroAction> actions;
    nlohmann::ordered_json unknownMembers = nlohmann::ordered_json::object();

    nlohmann::ordered_json toJson() const;
    static std::optional<MacroRecord> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const MacroRecord &) const = default;
};

using MacroList = QList<MacroRecord>;

nlohmann::ordered_json macroListToJson(const MacroList &macros);
// Nothing when `json` is not an array or one of its records is unreadable.
std::optional<MacroList> macroListFromJson(const nlohmann::ordered_json &json);

// Where the first delay below zero is ("macro 1 "name", action 3", counted
// from 1), or nothing. The mouse's delays are unsigned: such a delay would be
// sent as a very long one.
std::optional<QString> firstNegativeDelay(const MacroList &macros);

} // namespace pelmar
