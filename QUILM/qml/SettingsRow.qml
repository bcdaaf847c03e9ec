import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One settings row: a plain button whose label is a title and a subtitle, on a card.
AbstractButton {
    id: row
    property string title
    property string subtitle

    implicitHeight: label.implicitHeight + 28
    contentItem: Item {}
    background: Rectangle {
        radius: 14
        color: PaletteColors.card
        ColumnLayout {
            id: label
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 3
            Label { text: row.title; color: "white"; font.pixelSize: 17; font.weight: Font.DemiBold }
            Label {
                objectName: "subtitle"
                text: row.subtitle
                color: PaletteColors.muted
                font.pixelSize: 12
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }
    }
}
