pragma Singleton
import QtQuick

// The platform's look in one table: the named text styles, the platform colours the screens use
// beside the palette, and the metrics every control shares. Sizes are points.
QtObject {
    // Text styles.
    readonly property int largeTitle: 34
    readonly property int title2: 22
    readonly property int title3: 20
    readonly property int headline: 17
    readonly property int body: 17
    readonly property int subheadline: 15
    readonly property int footnote: 13
    readonly property int caption: 12
    readonly property int caption2: 11
    readonly property int tabItem: 10
    // The balance card's total, in the system font at a fixed size.
    readonly property int balance: 32
    readonly property var textSizes: [largeTitle, title2, title3, headline, body, subheadline,
                                      footnote, caption, caption2, tabItem, balance]
    // The smallest size a long amount is scaled down to so that it fits its card.
    readonly property int smallestAmount: 7

    readonly property string monospace: "DejaVu Sans Mono"

    // The platform's colours in the dark appearance.
    readonly property color red: "#ff453a"
    readonly property color defaultTint: "#0a84ff"
    readonly property color separator: Qt.rgba(1, 1, 1, 0.14)
    readonly property color fieldBorder: Qt.rgba(1, 1, 1, 0.24)
    readonly property color tabBar: Qt.rgba(0.05, 0.04, 0.09, 1)

    // Disabled controls keep their shape; fill, outline and label are dimmed.
    readonly property real disabledFill: 0.28
    readonly property color disabledLabel: Qt.rgba(1, 1, 1, 0.32)

    // Touch targets, and the rounded controls' corners.
    readonly property int touchTarget: 44
    readonly property int controlRadius: 12
    readonly property int fieldRadius: 10

    // A sheet at rest: its rounded top corners, and the strip of the dimmed screen above it.
    readonly property int sheetRadius: 12
    readonly property int sheetGap: 10

    // `tint` at `alpha`.
    function faded(tint, alpha) { return Qt.rgba(tint.r, tint.g, tint.b, alpha) }
}
