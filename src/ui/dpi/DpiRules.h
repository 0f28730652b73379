#pragma once

#include "device/link/MouseConfig.h"
#include "session/ModelDefaults.h"

#include <QList>
#include <QString>

namespace pelmar::dpi {

// The screen's own levels and range before the model's arrive, and the
// fallback values of the level toast.
const QList<DpiLevel> &builtInLevels();
const DpiRange &builtInRange();

// Shown when nothing better is known for a level.
constexpr int fallbackDpi = 800;
// Spacing of the generated slider marks for ranges above the built-in ones.
constexpr int generatedMarkStep = 4000;

// The slider marks of `range`: its own, or, when it has none, the built-in
// marks up to 12000 and evenly spaced ones (plus the upper end) above.
QList<int> sliderMarks(const DpiRange &range);

// The value of the level at `position`, or fallbackDpi when there is none.
int levelValue(const QList<DpiLevel> &levels, int position);

// A committed value: not a number becomes `min`; otherwise it is limited to
// the range and cut to the whole number the settings block carries.
int committedValue(double typed, const DpiRange &range);

// The levels after putting `value` into the selected level and handing the
// sorted values of the first `count` levels (those in use) back out in
// position order; keys and colours stay put, and so do the levels not in use.
// Sorting a hidden level's value in would move the edited value out of sight
// and select a level the mouse does not use.
struct Commit
{
    QList<DpiLevel> levels;
    int selected = 0; // first position in use holding the value
};
Commit commitValue(QList<DpiLevel> levels, int count, int selected, int value);

// The screen state taken from a settings block.
struct BlockSync
{
    QList<DpiLevel> levels;
    int count = 1;
    int selected = 0;
};
BlockSync syncFromBlock(QList<DpiLevel> levels, const MouseConfig &block);

// `base` with `dpi_index` = selected and every level's value field.
MouseConfig withLevels(MouseConfig base, const QList<DpiLevel> &levels, int selected);

// The rate of a report-rate index as the level toast shows it.
QString reportRateText(int index);
// The DPI of `position` as the level toast shows it.
int toastDpi(const std::optional<MouseConfig> &block, int position);

} // namespace pelmar::dpi
