#pragma once

#include "keys/Translate.h"

#include <QHash>

// The English texts of the keys these tests meet; any other text comes back
// unchanged, as the real lookup does for texts that are not keys.
inline pelmar::Translate englishTexts()
{
    static const QHash<QString, QString> texts{
        {"leftButton", "Left button"},
        {"rightButton", "Right button"},
        {"middleButton", "Middle button"},
        {"forward", "Forward"},
        {"backward", "Backward"},
        {"scrollUp", "Scroll wheel up"},
        {"scrollDown", "Scroll wheel down"},
        {"copy", "Copy"},
        {"cut", "Cut"},
        {"paste", "Paste"},
        {"playPause", "Play/Pause"},
        {"volumeUp", "Volume +"},
        {"multimedia", "Multimedia"},
        {"screenBrightnessUp", "Screen brightness +"},
        {"mailbox", "Mailbox"},
        {"forbidden", "Disable"},
        {"dpiSwitch", "DPI switch"},
        {"dpi", "DPI"},
        {"530", "Macro"},
        {"102", "Left Button"},
        {"110_dpi", "DPI"},
        {"123_disable", "Disable"},
        {"143", "Email"},
    };
    return [](const QString &key) { return texts.value(key, key); };
}
