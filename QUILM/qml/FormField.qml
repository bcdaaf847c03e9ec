import QtQuick
import QtQuick.Controls
import QUILM

// A text field as a row of a form section: no frame of its own, a hairline under it unless it is
// the section's last row.
TextField {
    id: field

    property bool lastRow: false

    implicitHeight: Theme.touchTarget
    leftPadding: 0
    rightPadding: 0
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

    background: Item {
        implicitHeight: Theme.touchTarget
        Rectangle {
            visible: !field.lastRow
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: field.activeFocus ? PaletteColors.highlight : Theme.separator
        }
    }
}
