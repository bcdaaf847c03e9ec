import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The first-run screen: create a wallet, or restore one from its 24 words and a birth height.
ScrollArea {
    id: screen

    // The root view-model: its error text and its create and restore actions.
    property ContentViewModel root
    readonly property alias model: onboard


    OnboardViewModel {
        id: onboard
        root: screen.root
    }

    ColumnLayout {
        width: screen.availableWidth
        spacing: 16

        // 24 points of padding, and 24 more above the word mark.
        Item { Layout.preferredHeight: 48 - parent.spacing }

        Label {
            text: qsTr("DUROZAVARODAD")
            font.pixelSize: Theme.caption
            font.weight: Font.DemiBold
            font.letterSpacing: 3
            color: PaletteColors.highlight
            Layout.leftMargin: 24
        }
        Label {
            text: qsTr("Wallet")
            font.pixelSize: Theme.largeTitle
            font.bold: true
            Layout.leftMargin: 24
        }
        Label {
            text: qsTr("Money that refuses to snitch.")
            font.pixelSize: Theme.body
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: onboard.privacyWarning()
            font.pixelSize: Theme.footnote
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        ProminentButton {
            objectName: "createButton"
            text: qsTr("Create a wallet")
            tint: PaletteColors.accent
            Layout.leftMargin: 24
            onClicked: onboard.create()
        }
        PlainButton {
            objectName: "restoreToggle"
            text: qsTr("I have 24 words")
            tint: PaletteColors.muted
            // The label, not the touch area, lines up with the texts above.
            Layout.leftMargin: 24 - leftPadding
            onClicked: onboard.toggleRestore()
        }
        RoundedArea {
            objectName: "wordsField"
            visible: onboard.showRestore
            placeholderText: qsTr("Recovery phrase")
            text: onboard.words
            onTextChanged: onboard.words = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        RoundedField {
            objectName: "heightField"
            visible: onboard.showRestore
            placeholderText: qsTr("Birth height (0 if unsure)")
            text: onboard.height
            onTextChanged: onboard.height = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            visible: onboard.showRestore
            text: qsTr("Too high silently misses coins. Too low only costs time.")
            font.pixelSize: Theme.caption
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        ProminentButton {
            objectName: "restoreButton"
            visible: onboard.showRestore
            text: qsTr("Restore")
            tint: PaletteColors.accent
            Layout.leftMargin: 24
            onClicked: onboard.submitRestore()
        }
        Label {
            objectName: "errorText"
            visible: screen.root !== null && screen.root.hasErr
            text: screen.root ? screen.root.err : ""
            font.pixelSize: Theme.body
            color: Theme.red
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Item { Layout.preferredHeight: 24 - parent.spacing }
    }
}
