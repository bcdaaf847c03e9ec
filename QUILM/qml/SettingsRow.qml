import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// One settings row: a plain button whose label is a title and a subtitle, on a card.
AbstractButton {
    id: row
    property string title
    property string subtitle

    implicitHeight: Math.max(Theme.touchTarget, label.implicitHeight + 28)
    contentItem: Item {}
    background: Card {
        radius: 14
        opacity: row.down ? 0.7 : 1
        ColumnLayout {
            id: label
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
            spacing: 3
            Label {
                text: row.title
                color: "white"
                font.pixelSize: Theme.body
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "subtitle"
                text: row.subtitle
                color: PaletteColors.muted
                font.pixelSize: Theme.caption
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }
    }
}
