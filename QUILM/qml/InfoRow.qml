import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One line of the network card: a muted label on the left, its value on the right.
RowLayout {
    property string label
    property string value

    Layout.fillWidth: true
    Label { text: parent.label; color: PaletteColors.muted; font.pixelSize: 13 }
    Item { Layout.fillWidth: true }
    Label { objectName: "value"; text: parent.value; color: "white"; font.pixelSize: 13 }
}
