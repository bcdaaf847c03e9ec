import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// Shown once after a wallet is created: the 24 words, a copy button, and the check of word 4 and
// word 18 that leads on to the home screen.
ScrollView {
    id: screen

    // The root view-model: the phrase, its error text and its confirmBackup action.
    property ContentViewModel root
    readonly property alias model: backup

    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    contentWidth: availableWidth

    BackupViewModel {
        id: backup
        root: screen.root
        phrase: screen.root ? screen.root.phrase : ""
    }

    ColumnLayout {
        width: screen.availableWidth
        spacing: 12

        Item { Layout.preferredHeight: 24 - parent.spacing }

        Label {
            text: qsTr("Write these 24 words down.")
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: qsTr("Paper first. A password manager is next-best. Not a photo, not chat. Anyone with these words can spend.")
            font.pixelSize: 17
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        WordGrid {
            objectName: "wordGrid"
            words: backup.words
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Button {
            objectName: "copyButton"
            text: qsTr("Copy all 24 words")
            Layout.leftMargin: 24
            onClicked: backup.copyPhrase()
        }
        Label {
            objectName: "copiedNote"
            visible: backup.copied
            text: qsTr("Copied. Clear the clipboard when you have stored them.")
            font.pixelSize: 13
            color: PaletteColors.positive
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: qsTr("Type word 4 and word 18.")
            font.pixelSize: 17
            color: PaletteColors.muted
            Layout.leftMargin: 24
        }
        TextField {
            objectName: "wordAField"
            placeholderText: qsTr("Word 4")
            text: backup.a
            onTextChanged: backup.a = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        TextField {
            objectName: "wordBField"
            placeholderText: qsTr("Word 18")
            text: backup.b
            onTextChanged: backup.b = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Button {
            objectName: "doneButton"
            text: qsTr("I have the words")
            highlighted: true
            enabled: backup.canContinue
            palette.button: PaletteColors.accent
            palette.dark: PaletteColors.accent
            palette.brightText: "white"
            palette.buttonText: "white"
            Layout.leftMargin: 24
            onClicked: backup.done()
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
