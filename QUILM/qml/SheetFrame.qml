import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// What every sheet of the home screen sits in: a title bar with "Close" at the leading edge and
// the sheet's content below.
Page {
    id: frame

    signal closeRequested()

    // The sheet takes the size it is given; its content does not size it (which would loop
    // through the content's width-for-height wrapping).
    contentWidth: 0
    contentHeight: 0

    background: Rectangle { color: PaletteColors.background }

    header: ToolBar {
        background: Rectangle { color: PaletteColors.background }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "closeButton"
                text: qsTr("Close")
                onClicked: frame.closeRequested()
            }
            Label {
                objectName: "sheetTitle"
                text: frame.title
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            // Balances the Close button so that the title stays centred.
            Item { Layout.preferredWidth: 64 }
        }
    }
}
