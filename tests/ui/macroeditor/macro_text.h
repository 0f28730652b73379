/*
 * Turns a line of words into a MacroRecord and a record's actions back into such a line, so tests
 * can state a starting list and compare the outcome as text. The text carries neither ids, name
 * nor type, so tests that care about those look at the record itself.
 */
#pragma once

// Macros written as one line of words, for tables of cases:
//   kd:KeyA / ku:KeyA   key press / release ("kd:" for a key not chosen)
//   md:0 / mu:2         mouse-button press / release ("md:" not chosen)
//   d:50                recorded delay        dt:0   delay inserted by hand

#include "device/link/MacroRecord.h"

#include <QStringList>
#include <QUuid>

namespace pelmar::test {

// Empty text gives a record with no actions. Two calls with the same text give different action
// ids.
inline MacroRecord macroFromText(const QString &text, int type = 2)
{
    MacroRecord macro;
    macro.name = QStringLiteral("m");
    macro.type = type;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString kind = word.section(u':', 0, 0);
        const QString value = word.section(u':', 1);
        MacroAction action;
        action.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (kind == u"kd" || kind == u"ku") {
            action.type = MacroAction::Key;
            action.webCode = value;
            action.action = kind == u"kd" ? QStringLiteral("keydown") : QStringLiteral("keyup");
        } else if (kind == u"md" || kind == u"mu") {
            action.type = MacroAction::MouseButton;
            action.webCode = value;
            action.action = kind == u"md" ? QStringLiteral("mousedown") : QStringLiteral("mouseup");
        } else {
            action.type = MacroAction::Delay;
            // Any word with another prefix lands here; toLongLong gives 0 when the value is not a
            // number.
            action.delay = value.toLongLong();
            action.action = kind == u"dt" ? QStringLiteral("time") : QString();
        }
        macro.actions.append(action);
    }
    return macro;
}

// Only "keydown", "mousedown" and "time" are tested for, so any other action string comes out as
// "ku:", "mu:" or "d:".
inline QString macroText(const MacroRecord &macro)
{
    QStringList words;
    for (const MacroAction &action : macro.actions) {
        switch (action.type) {
        case MacroAction::Key:
            words << QString::fromLatin1(action.action == u"keydown" ? "kd:" : "ku:") + action.webCodeText();
            break;
        case MacroAction::MouseButton:
            words << QString::fromLatin1(action.action == u"mousedown" ? "md:" : "mu:") + action.webCodeText();
            break;
        default:
            // A delay without a value is written as -1, which keeps it apart from a real 0.
            words << QString::fromLatin1(action.action == u"time" ? "dt:" : "d:") + QString::number(action.delay.value_or(-1));
        }
    }
    return words.join(u' ');
}

} // namespace pelmar::test
