#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelmar {

// Values of ButtonAction::type, the first of the four bytes the mouse keeps
// per button.
struct ActionType {
    static constexpr int Empty = 0;        // an unused slot as read back
    static constexpr int Keyboard = 16;    // code1 modifier bits, code2 key usage
    static constexpr int MouseButton = 32; // code1 button bit, 0 = disabled
    static constexpr int MouseFunction = 33; // code1 one of MouseFunction
    static constexpr int Consumer = 48;    // code1/code2 low/high byte of a consumer usage
    static constexpr int Macro = 112;      // code1 macro number, code3 macro type
    static constexpr int DpiFunction = 240; // code1 1, code2 one of DpiFunction
    static constexpr int EmptyErased = 255; // an erased slot as read back
};

// code1 of a MouseButton action.
struct MouseButtonBit {
    static constexpr int Disabled = 0;
    static constexpr int Left = 1;
    static constexpr int Right = 2;
    static constexpr int Middle = 4;
    static constexpr int Backward = 8;
    static constexpr int Forward = 16;
};

// code1 of a MouseFunction action.
struct MouseFunction {
    static constexpr int WheelStep = 56; // code2 a WheelDirection
    static constexpr int DpiLoop = 85;
    static constexpr int FireKey = 97;
    static constexpr int DpiDown = 170;
};

// code2 of a WheelStep function: a signed byte.
struct WheelDirection {
    static constexpr int Up = 1;
    static constexpr int Down = 255; // -1
};

// code2 of a DpiFunction action.
struct DpiFunction {
    static constexpr int Up = 1;
    static constexpr int Down = 2;
    static constexpr int Switch = 3;
};

// One button's action: where it sits in the button table, what the screens
// call it, and the four bytes the mouse stores (type, code1, code2, code3).
// Stored in profiles with exactly these member names in this order; members
// written by other versions are carried along untouched.
struct ButtonAction {
    int index = 0;
    int keyValue = 0;   // identity of the physical button
    QString keyName;    // localisation key or display text
    QString lang;       // localisation key of the default function
    int type = 0;
    int code1 = 0;
    int code2 = 0;
    int code3 = 0;
    nlohmann::ordered_json unknownMembers = nlohmann::ordered_json::object();

    bool isEmptySlot() const { return type == ActionType::Empty || type == ActionType::EmptyErased; }

    nlohmann::ordered_json toJson() const;
    // Missing members take their defaults; nothing when `json` is not an
    // object or a member has a type that cannot hold its value (numbers may
    // also be given as decimal text).
    static std::optional<ButtonAction> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const ButtonAction &) const = default;
};

using ButtonTable = QList<ButtonAction>;

nlohmann::ordered_json buttonTableToJson(const ButtonTable &table);
// Nothing when `json` is not an array or one of its records is unreadable.
std::optional<ButtonTable> buttonTableFromJson(const nlohmann::ordered_json &json);

} // namespace pelmar
