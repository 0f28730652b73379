/*
 * Decides whether a frame has the shape its command requires, from a table with one entry per
 * command. checkFrameLayout finds the entry by data byte 1, compares the fixed prefix, then
 * demands zero wherever no free range applies. The first mismatch ends the check and becomes the
 * returned reason. What the free ranges contain is left to the caller.
 */
#include "device/sim/FrameLayout.h"

#include "device/sim/FirmwareProtocol.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace pelmar::sim {
namespace {

struct Layout
{
    quint8 command;
    QByteArray fixedPrefix;                // from data byte 0
    // Half-open, so {9, 25} leaves bytes 9 to 24 free. An empty list means that everything after
    // the prefix must be zero.
    QList<std::pair<int, int>> freeRanges; // [begin, end): content checked elsewhere
};

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray out;
    for (quint8 v : values)
        out.append(char(v));
    return out;
}

const QList<Layout> &layouts()
{
    using namespace command;
    // Built on the first call and shared from then on, which is why callers can be given a
    // reference. The two ranges of the settings write leave bytes 25..47 to be checked for zero;
    // those of the macro write do the same for byte 7.
    static const QList<Layout> table = {
        {version, bytes({commandMarker, version}), {}},
        {battery, bytes({commandMarker, battery, 165, 11, 46, 1, 1, 1, 0, 0}), {}},
        {keyTableRead, bytes({commandMarker, keyTableRead, 165, 11, 44, 0, 0, 0, 0, 0}), {}},
        {keyTableWrite, bytes({commandMarker, keyTableWrite, 165, 34, 44, 0, 0, 0}),
         {{keyTableWriteFirstByte, keyTableWriteFirstByte + buttonTableSize}}},
        {settingsRead, bytes({commandMarker, settingsRead, 165, 11, 48, 1, 1, 1, 0, 0}), {}},
        {settingsWrite, bytes({commandMarker, settingsWrite, 174, 10, 47, 1, 1, 1, 0}),
         {{settingsBegin, settings::reservedBegin}, {settings::scrollFlag, settingsEnd}}},
        // The piece's own bounds depend on its length byte; the macro handler checks them.
        {macroWrite, bytes({commandMarker, macroWrite, 0}),
         {{macro::checksumByte, macro::addressByte + 2}, {macro::pieceByte, reportSize}}},
        {macroCommit, bytes({commandMarker, macroCommit, 165, 34, 0, 0, 0, 5}), {}},
    };
    return table;
}

QString hexByte(int value)
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

QString checkFrameLayout(const QByteArray &data)
{
    // The size is settled first, since the checks below index the data without testing its length.
    if (data.size() != reportSize)
        return QStringLiteral("frame has %1 data bytes, expected %2").arg(data.size()).arg(reportSize);
    if (quint8(data[0]) != commandMarker)
        return QStringLiteral("byte 0 is %1, not the command marker").arg(hexByte(quint8(data[0])));

    const quint8 code = quint8(data[1]);
    const auto &table = layouts();
    const auto layout = std::find_if(table.begin(), table.end(),
                                     [code](const Layout &l) { return l.command == code; });
    // Refusing codes that have no entry here lets the caller dispatch on the command byte without
    // a case for unknown ones.
    if (layout == table.end())
        return QStringLiteral("unknown command %1").arg(hexByte(code));

    for (int i = 0; i < layout->fixedPrefix.size(); ++i) {
        if (data[i] != layout->fixedPrefix[i]) {
            return QStringLiteral("command %1: byte %2 is %3, expected %4")
                .arg(hexByte(code)).arg(i).arg(quint8(data[i])).arg(quint8(layout->fixedPrefix[i]));
        }
    }
    for (int i = int(layout->fixedPrefix.size()); i < reportSize; ++i) {
        const bool free = std::any_of(layout->freeRanges.begin(), layout->freeRanges.end(),
                                      [i](const auto &r) { return i >= r.first && i < r.second; });
        if (!free && data[i] != 0) {
            return QStringLiteral("command %1: byte %2 is %3, expected 0")
                .arg(hexByte(code)).arg(i).arg(quint8(data[i]));
        }
    }
    return {};
}

} // namespace pelmar::sim
