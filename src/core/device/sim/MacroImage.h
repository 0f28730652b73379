#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace pelmar::sim {

// One four-byte event record of the macro memory.
struct MacroEvent
{
    int delayMs = 0;
    int kind = 0; // macro::kindModifier, kindKey or kindMouseButton
    bool press = false;
    bool last = false;
    int code = 0;

    friend bool operator==(const MacroEvent &, const MacroEvent &) = default;
};

// The macro memory as the firmware would play it: per slot of the offset table
// either nothing (slot 0), an empty macro, or the events from the slot's offset
// up to the first event marked last.
struct MacroImage
{
    struct Slot
    {
        int offset = 0;
        QList<MacroEvent> events;
    };
    QList<std::optional<Slot>> entries; // one per slot of the offset table
    QStringList problems;             // anything the firmware could not play

    static MacroImage decode(const QByteArray &bank);
};

} // namespace pelmar::sim
