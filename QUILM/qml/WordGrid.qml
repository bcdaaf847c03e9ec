import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// Words in two numbered columns, filled row by row: 1 and 2 in the first row, 3 and 4 next.
GridLayout {
    id: grid

    property var words: []

    columns: 2
    rowSpacing: 8
    columnSpacing: 8

    Repeater {
        model: grid.words

        Rectangle {
            required property int index
            required property string modelData

            Layout.fillWidth: true
            Layout.preferredWidth: 10
            Layout.minimumWidth: 10
            implicitHeight: cell.implicitHeight + 16
            radius: 10
            color: PaletteColors.card

            RowLayout {
                id: cell
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                Label {
                    text: index + 1
                    font.pixelSize: 11
                    color: PaletteColors.muted
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 18
                }
                Label {
                    text: modelData
                    font.family: "monospace"
                    font.pixelSize: 15
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
            }
        }
    }
}
