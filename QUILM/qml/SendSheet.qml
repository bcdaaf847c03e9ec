import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The send form. Its three fields belong to the home screen, so they keep what was typed when
// the sheet closes; "Send" closes the sheet and the outcome shows on the wallet tab.
SheetFrame {
    id: sheet

    // The home screen (HomeViewModel) whose form and status this sheet edits.
    property var home: null

    title: qsTr("Send")
    onCloseRequested: model.close()

    SendSheetModel {
        id: model
        home: sheet.home
    }

    ScrollArea {
        anchors.fill: parent
        // Content scrolls under the navigation bar's edge, not over it.
        clip: true

        ColumnLayout {
            width: parent.width
            spacing: 0

            // First section: the warning and the three fields.
            Card {
                objectName: "formSection"
                radius: 12
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                implicitHeight: fields.implicitHeight + 16

                ColumnLayout {
                    id: fields
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
                    spacing: 0

                    Label {
                        objectName: "warning"
                        text: qsTr("Wrong address = gone forever. Fee 0.001 QUILM, burned while blocks still pay a subsidy.")
                        font.pixelSize: Theme.footnote
                        color: PaletteColors.muted
                        wrapMode: Text.Wrap
                        bottomPadding: 10
                        Layout.fillWidth: true
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }
                    FormField {
                        objectName: "toField"
                        placeholderText: qsTr("qm1…")
                        text: sheet.home ? sheet.home.to : ""
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.to = text
                    }
                    FormField {
                        objectName: "amtField"
                        placeholderText: qsTr("Amount")
                        text: sheet.home ? sheet.home.amt : ""
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.amt = text
                    }
                    FormField {
                        objectName: "memoField"
                        placeholderText: qsTr("Memo (optional)")
                        text: sheet.home ? sheet.home.memo : ""
                        lastRow: true
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.memo = text
                    }
                }
            }

            // Second section: the Send button, a plain tinted title as a form's buttons have.
            Card {
                objectName: "sendSection"
                radius: 12
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.topMargin: 24
                implicitHeight: sendButton.implicitHeight

                PlainButton {
                    id: sendButton
                    objectName: "sendButton"
                    text: qsTr("Send")
                    tint: sheet.tint
                    enabled: model.canSend
                    alignment: Qt.AlignLeft
                    leftPadding: 16
                    anchors { left: parent.left; right: parent.right }
                    onClicked: model.performSend()
                }
            }
        }
    }
}
