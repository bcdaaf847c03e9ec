import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The wallet's address as a QR code, as selectable text, and a button that copies it.
SheetFrame {
    id: sheet

    // The home screen's address: the empty text until the first address call succeeded.
    property string address: ""

    title: qsTr("Receive")

    ReceiveSheetModel {
        id: model
        address: sheet.address
    }

    ScrollArea {
        anchors.fill: parent
        // Content scrolls under the navigation bar's edge, not over it.
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 16

            Item { Layout.preferredHeight: 4 }

            Label {
                objectName: "hint"
                text: qsTr("Share this address. Receiving works while this device is off.")
                font.pixelSize: Theme.footnote
                color: PaletteColors.muted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }

            Card {
                objectName: "qrCard"
                visible: qr.available
                color: Qt.rgba(0.96, 0.94, 1.0, 1)
                radius: 18
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 240 + 2 * 14
                Layout.preferredHeight: 240 + 2 * 14

                QrCode {
                    id: qr
                    objectName: "qrCode"
                    text: sheet.address
                    anchors.centerIn: parent
                    width: 240
                    height: 240
                }
            }

            Card {
                objectName: "addressCard"
                radius: 16
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.preferredHeight: addressText.implicitHeight + 2 * 16

                TextEdit {
                    id: addressText
                    objectName: "addressText"
                    text: sheet.address
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: Theme.monospace
                    font.pixelSize: Theme.caption
                    color: "white"
                    anchors.fill: parent
                    anchors.margins: 16
                }
            }

            ProminentButton {
                objectName: "copyButton"
                text: qsTr("Copy address")
                tint: PaletteColors.accent
                Layout.alignment: Qt.AlignHCenter
                onClicked: model.copyAddress()
            }

            Item { Layout.preferredHeight: 4 }
        }
    }
}
