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

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 12

            Pane {
                Layout.fillWidth: true
                Layout.margins: 16
                background: Rectangle { color: PaletteColors.card; radius: 10 }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 12

                    Label {
                        objectName: "warning"
                        text: qsTr("Wrong address = gone forever. Fee 0.001 QUILM, burned while blocks still pay a subsidy.")
                        font.pointSize: 11
                        color: PaletteColors.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    TextField {
                        objectName: "toField"
                        placeholderText: qsTr("qm1…")
                        text: sheet.home ? sheet.home.to : ""
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.to = text
                    }
                    TextField {
                        objectName: "amtField"
                        placeholderText: qsTr("Amount")
                        text: sheet.home ? sheet.home.amt : ""
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.amt = text
                    }
                    TextField {
                        objectName: "memoField"
                        placeholderText: qsTr("Memo (optional)")
                        text: sheet.home ? sheet.home.memo : ""
                        Layout.fillWidth: true
                        onTextEdited: if (sheet.home) sheet.home.memo = text
                    }
                }
            }

            Pane {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                background: Rectangle { color: PaletteColors.card; radius: 10 }

                Button {
                    objectName: "sendButton"
                    text: qsTr("Send")
                    flat: true
                    enabled: model.canSend
                    anchors.left: parent.left
                    onClicked: model.performSend()
                }
            }
        }
    }
}
