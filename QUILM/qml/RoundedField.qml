import QtQuick
import QtQuick.Controls
import QUILM

// The rounded-border text field: one line, a visible outline, body text.
TextField {
    id: field

    implicitHeight: Theme.touchTarget
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: Theme.body
    color: enabled ? "white" : Theme.disabledLabel
    placeholderTextColor: PaletteColors.muted
    selectionColor: PaletteColors.highlight
    selectedTextColor: "white"
    verticalAlignment: TextInput.AlignVCenter

    background: FieldFrame {
        focused: field.activeFocus
        enabledState: field.enabled
    }
}
