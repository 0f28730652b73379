#pragma once

#include "keys/ButtonAction.h"
#include "keys/KeyTables.h"
#include "keys/Translate.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelmar {

// A function picked for a button on the assignment panel, by click or by
// drag: the name the button will show and the four bytes of its action.
// Each source fixes the name differently, hence the named constructors.
struct ChosenFunction {
    QString keyName;
    int type = 0;
    int code1 = 0;
    int code2 = 0;
    int code3 = 0;

    // "System" tab: the row's name translated now, in the language in use;
    // the button keeps that text when the language changes later.
    static ChosenFunction fromSystemRow(const KeyInfo &row, const Translate &translate);
    // "Keyboard" tab: the row's literal label.
    static ChosenFunction fromKeyboardRow(const KeyInfo &row);
    // "Instruction" tab: the row's name as it stands (a label, or a key the
    // screens translate when they show it).
    static ChosenFunction fromInstructionRow(const KeyInfo &row);
    // A macro of the macro list, by its position there.
    static ChosenFunction fromMacro(const QString &macroName, int macroNumber, int macroType);

    // The drag payload: {type, keyName, code1, code2, code3}.
    nlohmann::ordered_json toJson() const;
    // Nothing unless every member is present and each code is a byte.
    static std::optional<ChosenFunction> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const ChosenFunction &) const = default;
};

// `current` with the chosen name and action; index, keyValue, lang and
// unknown members stay.
ButtonAction assignFunction(const ButtonAction &current, const ChosenFunction &chosen);

} // namespace pelmar
