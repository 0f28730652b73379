/*
 * Holds the DPI arithmetic as functions without shared mutable state: they take levels, ranges and
 * settings blocks and return new values. The built-in tables are built once, on first use, and
 * serve as fallbacks for slider marks and toast values. Positions are zero-based throughout, and a
 * block's value field at a position belongs to the level at the same position.
 */
#include "dpi/DpiRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pelmar::dpi {

const QList<DpiLevel> &builtInLevels()
{
    static const QList<DpiLevel> levels = [] {
        struct Seed
        {
            int value;
            const char *colour;
        };
        static constexpr std::array<Seed, 6> seeds{{{800, "#ea5e56"},
                                                    {1600, "#32aa70"},
                                                    {2400, "#0066ff"},
                                                    {3200, "#00DDE4"},
                                                    {5000, "#f59c25"},
                                                    {12000, "#CC00FF"}}};
        QList<DpiLevel> list;
        for (int i = 0; i < int(seeds.size()); ++i) {
            const QString colour = QString::fromLatin1(seeds[std::size_t(i)].colour);
            // The background colour is the level's colour with two more hex digits, so the first
            // level gets "#ea5e561a".
            list.append({QString::number(i), i, seeds[std::size_t(i)].value, colour, colour + QStringLiteral("1a")});
        }
        return list;
    }();
    return levels;
}

const DpiRange &builtInRange()
{
    static const DpiRange range{200, 12000, 6, 2, {200, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}};
    return range;
}

QList<int> sliderMarks(const DpiRange &range)
{
    if (!range.sliderMarks.isEmpty())
        return range.sliderMarks;
    if (range.max <= builtInRange().max)
        return builtInRange().sliderMarks;
    // For a range of 200 to 26000, 25800 / 4000 rounds up to 7 steps: the loop adds 4200 to 24200
    // after the 200, and the upper end 26000 is appended last.
    const int steps = int(std::ceil(double(range.max - range.min) / generatedMarkStep));
    QList<int> marks{range.min};
    for (int k = 1; k < steps; ++k)
        marks.append(range.min + generatedMarkStep * k);
    if (marks.constLast() != range.max)
        marks.append(range.max);
    return marks;
}

int levelValue(const QList<DpiLevel> &levels, int position)
{
    return position >= 0 && position < levels.size() ? levels.at(position).dpiValue : fallbackDpi;
}

int committedValue(double typed, const DpiRange &range)
{
    // This test comes first because clamping leaves NaN as it is, and converting NaN to int is
    // undefined.
    if (std::isnan(typed))
        return range.min;
    // Whole part: the settings block holds whole counts per inch, so screen,
    // session, profile and mouse all keep the same number.
    return int(std::trunc(std::clamp(typed, double(range.min), double(range.max))));
}

// With levels 800, 1600, 2400, 3200, 5000 and 12000 all in use, putting 3000 into position 0 gives
// 1600, 2400, 3000, 3200, 5000 and 12000, and the selection moves to position 2. If the value
// occurs twice, the first of the two positions is selected.
Commit commitValue(QList<DpiLevel> levels, int count, int selected, int value)
{
    // An unusable selection changes nothing. Past this point the list has at least one level,
    // which the clamp below needs for its upper bound.
    if (selected < 0 || selected >= levels.size())
        return {levels, selected};
    levels[selected].dpiValue = value;
    const int inUse = std::clamp(count, 1, int(levels.size()));
    // A level the mouse reported beyond those in use is edited where it is.
    if (selected >= inUse)
        return {levels, selected};
    QList<int> values;
    for (int i = 0; i < inUse; ++i)
        values.append(levels.at(i).dpiValue);
    std::sort(values.begin(), values.end());
    for (int i = 0; i < inUse; ++i)
        levels[i].dpiValue = values.at(i);
    return {levels, int(values.indexOf(value))};
}

// A missing or negative index becomes 0 and a missing or non-positive count becomes 1. The
// selection is then kept among the levels in use: index 7 with count 6 selects position 5.
BlockSync syncFromBlock(QList<DpiLevel> levels, const MouseConfig &block)
{
    const int level = std::max(block.dpi_index.value_or(0), 0);
    const int count = std::max(block.dpi_count.value_or(0), 1);
    for (int i = 0; i < levels.size() && i < MouseConfig::dpiLevels; ++i) {
        const std::optional<int> value = block.*MouseConfig::dpiValueFields[std::size_t(i)];
        // A missing or zero value means the block has nothing for this level, so the level keeps
        // the value it came with.
        if (value && *value != 0)
            levels[i].dpiValue = *value;
    }
    return {levels, count, std::min(level, count - 1)};
}

MouseConfig withLevels(MouseConfig base, const QList<DpiLevel> &levels, int selected)
{
    // The count is left as it is in `base`; a caller that changes it must set `dpi_count` itself.
    base.dpi_index = selected;
    for (int i = 0; i < levels.size() && i < MouseConfig::dpiLevels; ++i)
        base.*MouseConfig::dpiValueFields[std::size_t(i)] = levels.at(i).dpiValue;
    return base;
}

QString reportRateText(int index)
{
    static constexpr std::array<int, 4> rates{125, 250, 500, 1000};
    if (index >= 0 && index < int(rates.size()))
        return QString::number(rates[std::size_t(index)]);
    return QStringLiteral("未知(%1)").arg(index);
}

int toastDpi(const std::optional<MouseConfig> &block, int position)
{
    if (block && position >= 0 && position < MouseConfig::dpiLevels) {
        const std::optional<int> value = (*block).*MouseConfig::dpiValueFields[std::size_t(position)];
        if (value && *value != 0)
            return *value;
    }
    // Without a usable value in the block the built-in level answers, 2400 for position 2, and
    // beyond the built-in levels fallbackDpi does.
    return levelValue(builtInLevels(), position);
}

} // namespace pelmar::dpi
