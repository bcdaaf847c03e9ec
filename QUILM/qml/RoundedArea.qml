import QtQuick
import QtQuick.Controls
import QUILM

// The rounded-border text field that grows over as many lines as its text needs.
TextArea {
    id: field

    implicitHeight: Math.max(Theme.touchTarget, contentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 11
    bottomPadding: 11
    font.pixelSize: Theme.body
    wrapMode: TextEdit.Wrap
    color: enabled ? "white" : Theme.disabledLabel
    placeholderTextColor: PaletteColors.muted
    selectionColor: PaletteColors.highlight
    selectedTextColor: "white"

    background: FieldFrame {
        focused: field.activeFocus
        enabledState: field.enabled
    }
}
