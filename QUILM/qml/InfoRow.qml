import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One line of the network card: a muted label on the left, its value on the right.
RowLayout {
    property string label
    property string value

    Layout.fillWidth: true
    spacing: 8
    Label {
        text: parent.label
        color: PaletteColors.muted
        font.pixelSize: Theme.footnote
        Layout.minimumWidth: implicitWidth
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: "value"
        text: parent.value
        color: "white"
        font.pixelSize: Theme.footnote
        // A value wider than what is left is scaled down, never cut.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: Theme.smallestAmount
        horizontalAlignment: Text.AlignRight
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
    }
}
