import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// The movements, one row each in the order given, or the empty note; on its card.
Card {
    id: list
    // Rows as the home screen's model gives them (`history` or `recent`).
    property var rows: []

    implicitHeight: column.implicitHeight + 28

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 0

        Label {
            objectName: "emptyNote"
            visible: list.rows.length === 0
            text: qsTr("No movements yet.")
            color: PaletteColors.muted
            font.pixelSize: Theme.body
            padding: 16
            Layout.alignment: Qt.AlignHCenter
        }

        Repeater {
            model: list.rows
            HistoryRow {
                required property var modelData
                objectName: "historyRow"
                entry: modelData
                Layout.fillWidth: true
            }
        }
    }
}
