import QtQuick
import QUILM

// The rounded-border text field's frame: a visible outline with rounded corners around a dark
// fill; the outline takes the highlight while the field has focus.
ContinuousRect {
    property bool focused: false
    property bool enabledState: true

    implicitWidth: 120
    implicitHeight: Theme.touchTarget
    radius: Theme.fieldRadius
    color: PaletteColors.card
    borderWidth: focused ? 1.5 : 1
    borderColor: !enabledState ? Theme.faded(Theme.fieldBorder, 0.1)
               : focused ? PaletteColors.highlight : Theme.fieldBorder
}
