/*
 * Turns the four numbers of a mouse action into the name shown for it. An exact catalogue row is
 * tried first, then names are composed for keyboard actions and macros, and last comes the
 * fallback list. nameOfReadAction() puts the user's stored macro names ahead of all this.
 */
#include "keys/ActionName.h"

#include "keys/ButtonAction.h"
#include "keys/KeyCodes.h"


namespace pelmar {

namespace {

// Localisation key of the word macros are named with.
const QString macroWordKey = QStringLiteral("530");

} // namespace

// Compares only code2 and returns the first match in catalogue order.
QString keyboardKeyName(int usage)
{
    for (const KeyGroup &group : keyCatalogue().keyboard.list) {
        for (const KeyInfo &row : group.keycodes) {
            if (row.code2 == usage)
                return row.name;
        }
    }
    return {};
}

QString getActionName(const KeySection &fallbackList, int type, int code1, int code2, int code3, const Translate &translate)
{
    if (const auto match = findInCatalogue(type, code1, code2, code3)) {
        if (match->section == CatalogueSection::Keyboard)
            return match->row->name;
        return translate(match->row->name);
    }

    if (type == ActionType::Keyboard) {
        QStringList parts = getModifierNames(code1);
        parts.append(keyboardKeyName(code2));
        // A modifier-only action or an unlisted key leaves an empty part, which would otherwise
        // show as a stray "+".
        parts.removeAll(QString());
        return parts.join(u'+');
    }

    if (type == ActionType::Macro)
        return translate(macroWordKey) + QString::number(code1 + 1);

    if (const KeyInfo *row = fallbackList.find(type, code1, code2, code3))
        return row->lang.isEmpty() ? row->name : translate(row->lang);
    return {};
}

QString getActionName(int type, int code1, int code2, int code3, const Translate &translate)
{
    return getActionName(fallbackKeyList(), type, code1, code2, code3, translate);
}

QString nameOfReadAction(int type, int code1, int code2, int code3, const QStringList &macroNames, const Translate &translate)
{
    // A macro number outside the stored list goes on to the general rules; without a catalogue
    // match, code1 2 gives the macro word followed by 3.
    if (type == ActionType::Macro && code1 >= 0 && code1 < macroNames.size())
        return macroNames.at(code1);
    return getActionName(type, code1, code2, code3, translate);
}

} // namespace pelmar
