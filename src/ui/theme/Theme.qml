pragma Singleton
import QtQuick

// The one colour and type scheme of every screen. The interface is always dark;
// the system colour mode is not followed.
QtObject {
    // Page and text
    readonly property color pageBackground: "#1A202C"   // gray.800
    readonly property color text: "#F7FAFC"             // gray.50
    readonly property color textPrimary: "#f7fafc"
    readonly property color textSecondary: Qt.rgba(247 / 255, 250 / 255, 252 / 255, 0.7)
    readonly property color border: "white"

    // Accent: the toolkit's blue and deepBlue scales show the accent.
    readonly property color accent: "#FF5019"
    readonly property color blue500: accent
    readonly property color blue600: "#0052CC"
    readonly property color deepBlue500: accent
    readonly property color deepBlue600: blue600

    // Checkboxes, radio buttons and switches: on in the accent, dot and thumb white.
    readonly property color checkedFill: accent
    readonly property color radioDot: "white"
    readonly property color switchThumb: "white"

    // Drop-down selects
    readonly property color orange500: "#DD6B20"
    readonly property color orange600: "#C05621"
    readonly property color selectBorder: orange500
    readonly property color selectBorderHover: orange600
    readonly property color selectFocusRing: orange500
    readonly property int selectFocusRingWidth: 1
    readonly property color selectArrow: orange500
    readonly property color optionBackground: pageBackground
    readonly property color optionText: text
    readonly property color optionHoverBackground: accent
    readonly property color optionHoverText: "white"
    readonly property color optionChosenBackground: orange500
    readonly property color optionChosenText: "white"

    // Palette "brand", 50 to 900
    readonly property var brand: ({
        50: "#f7fafc", 100: "#edf2f7", 200: "#e2e8f0", 300: "#cbd5e0", 400: "#a0aec0",
        500: "#718096", 600: "#4a5568", 700: "#2d3748", 800: "#1a202c", 900: "#171923"
    })

    // Root style variables
    readonly property color primaryColor: "#0066ff"
    readonly property color primaryHover: "#428dff"
    readonly property color dataSelectedHighlight: "#ffffff"
    readonly property color reportRateDefaultBorder: "#333333"

    // Scroll bars
    readonly property int scrollBarWidth: 6
    readonly property color scrollTrack: Qt.rgba(45 / 255, 55 / 255, 72 / 255, 0.3)
    readonly property color scrollThumb: "#4a5568"
    readonly property color scrollThumbHover: "#718096"

    // Primary buttons ("primary-btn")
    readonly property int primaryButtonRadius: 8
    readonly property int primaryButtonPadding: 12          // 0.75 rem
    readonly property color primaryButtonText: "white"
    readonly property color primaryButtonBackground: "#ff5019"
    readonly property color primaryButtonHover: "orange"
    readonly property int primaryButtonTransitionMs: 300

    // Type: the first installed family of the list; "sans-serif" lets the
    // system choose when none of the named ones is installed.
    readonly property var fontFamilies: ["Microsoft YaHei", "Segoe UI", "Roboto", "Helvetica Neue", "Arial", "sans-serif"]
    readonly property string fontFamily: {
        const installed = Qt.fontFamilies();
        for (let i = 0; i < fontFamilies.length - 1; ++i) {
            if (installed.indexOf(fontFamilies[i]) >= 0)
                return fontFamilies[i];
        }
        return fontFamilies[fontFamilies.length - 1];
    }
    readonly property int fontPixelSize: 16
}
