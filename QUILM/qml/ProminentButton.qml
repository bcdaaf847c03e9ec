import QtQuick
import QUILM

// The bordered-prominent button: filled with its tint, rounded corners, a white label with an
// optional symbol before it. Disabled, the fill and the label are dimmed.
RoundedButton {
    tint: PaletteColors.accent
    labelColor: "white"
    fillColor: !enabled ? Theme.faded(tint, Theme.disabledFill)
             : down ? Qt.darker(tint, 1.25) : tint
}
