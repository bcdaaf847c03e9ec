import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// Shown once after a wallet is created: the 24 words, a copy button, and the check of word 4 and
// word 18 that leads on to the home screen.
ScrollArea {
    id: screen

    // The root view-model: the phrase, its error text and its confirmBackup action.
    property ContentViewModel root
    readonly property alias model: backup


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
            font.pixelSize: Theme.title2
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: qsTr("Paper first. A password manager is next-best. Not a photo, not chat. Anyone with these words can spend.")
            font.pixelSize: Theme.body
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
        BorderedButton {
            objectName: "copyButton"
            text: qsTr("Copy all 24 words")
            Layout.leftMargin: 24
            onClicked: backup.copyPhrase()
        }
        Label {
            objectName: "copiedNote"
            visible: backup.copied
            text: qsTr("Copied. Clear the clipboard when you have stored them.")
            font.pixelSize: Theme.footnote
            color: PaletteColors.positive
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        Label {
            text: qsTr("Type word 4 and word 18.")
            font.pixelSize: Theme.body
            color: PaletteColors.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        RoundedField {
            objectName: "wordAField"
            placeholderText: qsTr("Word 4")
            text: backup.a
            onTextChanged: backup.a = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        RoundedField {
            objectName: "wordBField"
            placeholderText: qsTr("Word 18")
            text: backup.b
            onTextChanged: backup.b = text
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
        }
        ProminentButton {
            objectName: "doneButton"
            text: qsTr("I have the words")
            tint: PaletteColors.accent
            enabled: backup.canContinue
            Layout.leftMargin: 24
            onClicked: backup.done()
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
