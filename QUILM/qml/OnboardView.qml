import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The first-run screen: create a wallet, or restore one from its 24 words and a birth height.
ScrollView {
    id: screen

    // The root view-model: its error text and its create and restore actions.
    property ContentViewModel root
    readonly property alias model: onboard

    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    contentWidth: availableWidth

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
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 3
            color: PaletteColors.highlight
            Layout.leftMargin: 24
        }
        Label {
            text: qsTr("Wallet")
            font.pixelSize: 34
            font.bold: true
            Layout.leftMargin: 24
        }
        Label {
            text: qsTr("Money that refuses to snitch.")
            font.pixelSize: 17
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: onboard.privacyWarning()
            font.pixelSize: 13
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Button {
            objectName: "createButton"
            text: qsTr("Create a wallet")
            highlighted: true
            palette.button: PaletteColors.accent
            palette.dark: PaletteColors.accent
            palette.brightText: "white"
            palette.buttonText: "white"
            Layout.leftMargin: 24
            onClicked: onboard.create()
        }
        Button {
            objectName: "restoreToggle"
            text: qsTr("I have 24 words")
            flat: true
            palette.buttonText: PaletteColors.muted
            palette.windowText: PaletteColors.muted
            Layout.leftMargin: 24
            onClicked: onboard.toggleRestore()
        }
        TextArea {
            objectName: "wordsField"
            visible: onboard.showRestore
            placeholderText: qsTr("Recovery phrase")
            text: onboard.words
            onTextChanged: onboard.words = text
            wrapMode: TextEdit.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        TextField {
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
            font.pixelSize: 12
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Button {
            objectName: "restoreButton"
            visible: onboard.showRestore
            text: qsTr("Restore")
            highlighted: true
            palette.button: PaletteColors.accent
            palette.dark: PaletteColors.accent
            palette.brightText: "white"
            palette.buttonText: "white"
            Layout.leftMargin: 24
            onClicked: onboard.submitRestore()
        }
        Label {
            objectName: "errorText"
            visible: screen.root !== null && screen.root.hasErr
            text: screen.root ? screen.root.err : ""
            color: "red"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Item { Layout.preferredHeight: 24 - parent.spacing }
    }
}
