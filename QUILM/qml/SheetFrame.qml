import QtQuick
import QtQuick.Controls
import QUILM

// What every sheet of the home screen sits in: a sheet rounded at its top corners, a navigation
// bar with its title centred and the cancellation item "Close" as plain tinted text at the leading
// edge, and the sheet's content below.
Page {
    id: frame

    signal closeRequested()

    // Sheets are presented from the home screen's tab view and take its tint.
    property color tint: PaletteColors.highlight

    // The sheet takes the size it is given; its content does not size it (which would loop
    // through the content's width-for-height wrapping).
    contentWidth: 0
    contentHeight: 0

    // Rounded at the top only: the bottom edge lies on the window's. A hairline along the top edge
    // and its corners sets the sheet off the dimmed, nearly as dark screen above it.
    background: Item {
        ContinuousRect {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 4 * Theme.sheetRadius
            radius: Theme.sheetRadius
            color: PaletteColors.background
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2 * Theme.sheetRadius
            color: PaletteColors.background
        }
        Item {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1.5 * Theme.sheetRadius
            clip: true
            ContinuousRect {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 4 * Theme.sheetRadius
                radius: Theme.sheetRadius
                borderColor: Theme.separator
                borderWidth: 1
            }
        }
    }

    header: Item {
        implicitHeight: Theme.touchTarget + 8

        PlainButton {
            id: close
            objectName: "closeButton"
            text: qsTr("Close")
            tint: frame.tint
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            onClicked: frame.closeRequested()
        }
        Label {
            objectName: "sheetTitle"
            text: frame.title
            font.pixelSize: Theme.headline
            font.weight: Font.DemiBold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.caption
            // Centred on the bar, clear of the Close item on either side.
            width: Math.min(implicitWidth, parent.width - 2 * (close.x + close.width + 8))
            anchors.centerIn: parent
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.separator
        }
    }
}
