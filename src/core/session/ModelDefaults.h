#pragma once

#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace pelmar {

// Where one button's callout sits on the mouse picture: its label box (placed
// by keyLeft or by keyRight, never both), two leader lines and a dot.
struct KeyLayout
{
    std::optional<int> keyLeft;
    std::optional<int> keyRight;
    int keyTop = 0;
    int line1Left = 0;
    int line1Top = 0;
    int line1Width = 0;
    int line2Left = 0;
    int line2Top = 0;
    int line2Width = 0;
    int line2Rotate = 0; // degrees
    int keyDotLeft = 0;
    int keyDotTop = 0;

    QVariantMap toVariantMap() const; // a missing side is null
    friend bool operator==(const KeyLayout &, const KeyLayout &) = default;
};

// One DPI level as the model shows it.
struct DpiLevel
{
    QString key; // the level index as text
    int dpiIndex = 0;
    int dpiValue = 0;
    QString dpiColor;   // #rrggbb
    QString dpiBgColor; // #rrggbb1a

    QVariantMap toVariantMap() const;
    friend bool operator==(const DpiLevel &, const DpiLevel &) = default;
};

// The DPI range the DPI screen offers.
struct DpiRange
{
    int min = 200;
    int max = 12000;
    int defaultCount = 6;    // levels after a DPI reset
    int defaultSelected = 2; // level selected after a DPI reset
    QList<int> sliderMarks = QList<int>(initialSliderMarks.cbegin(), initialSliderMarks.cend());

    // What a session shows before a model is loaded.
    static constexpr std::array<int, 6> initialSliderMarks{200, 400, 600, 800, 1000, 12000};

    QVariantMap toVariantMap() const;
    friend bool operator==(const DpiRange &, const DpiRange &) = default;
};

// What the session takes from a model definition: the callout layout, the
// factory buttons and settings, and the DPI levels and range.
struct ModelDefaults
{
    QList<KeyLayout> keysLayout;
    ButtonTable keys;
    MouseConfig config;
    QList<DpiLevel> dpi;
    DpiRange dpiConfig;
};

// The model defaults of the catalogue entry for `productName`. Writes the
// model's display name to the console; on any failure writes the reason and
// returns nothing.
std::optional<ModelDefaults> loadDefaultConfig(const QString &productName);

} // namespace pelmar
