import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// A secret of the wallet shown so that the user can store it: the warning, then the secret
// (behind "Show" when gated) with its copy button.
SheetFrame {
    id: view

    property string warn: ""
    property bool gated: false
    // The secret's text, when the user of this view has it at hand; SecretSheet asks the wallet.
    property alias value: model.value
    property alias model: model

    SecretViewModel {
        id: model
        gated: view.gated
    }

    Component.onCompleted: model.appear()

    ScrollArea {
        anchors.fill: parent
        // Content scrolls under the navigation bar's edge, not over it.
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 12

            Item { Layout.preferredHeight: 8 }

            Label {
                objectName: "warn"
                text: view.warn
                font.pixelSize: Theme.footnote
                color: PaletteColors.muted
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }

            BusyIndicator {
                objectName: "loading"
                visible: model.loading && model.show
                running: visible
                Layout.leftMargin: 20
            }

            WordGrid {
                objectName: "grid"
                visible: model.show && !model.loading && model.showsGrid
                words: model.words
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }

            Card {
                objectName: "plainCard"
                visible: model.show && !model.loading && !model.showsGrid
                radius: 16
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.preferredHeight: plain.implicitHeight + 2 * 16

                TextEdit {
                    id: plain
                    objectName: "plainText"
                    text: model.value
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: Theme.monospace
                    font.pixelSize: Theme.body
                    color: "white"
                    anchors.fill: parent
                    anchors.margins: 16
                }
            }

            ProminentButton {
                objectName: "copyButton"
                visible: model.show && !model.loading
                text: model.showsGrid ? qsTr("Copy all 24 words") : qsTr("Copy")
                tint: PaletteColors.accent
                Layout.leftMargin: 20
                onClicked: model.copyValue()
            }

            Label {
                objectName: "copiedNote"
                visible: model.show && !model.loading && model.copied
                text: qsTr("Copied. Clear the clipboard when you have stored them.")
                font.pixelSize: Theme.footnote
                color: PaletteColors.positive
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
            }

            ProminentButton {
                objectName: "showButton"
                visible: !model.show
                text: qsTr("Show")
                tint: PaletteColors.accent
                Layout.leftMargin: 20
                onClicked: model.reveal()
            }

            Item { Layout.preferredHeight: 8 }
        }
    }
}
