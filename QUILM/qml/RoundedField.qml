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
    // Scrolled to the cursor only while being edited: otherwise a text wider than the field shows
    // from its start at the left margin, as a phone's fields do. Qt redraws the text where it
    // scrolled to only when the scroll itself moves it, so the field scrolls to its start before
    // it stops following the cursor.
    autoScroll: false
    onActiveFocusChanged: {
        if (!activeFocus)
            ensureVisible(0)
        autoScroll = activeFocus
    }

    background: FieldFrame {
        focused: field.activeFocus
        enabledState: field.enabled
    }
}
