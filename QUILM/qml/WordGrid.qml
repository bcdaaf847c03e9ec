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

        Card {
            required property int index
            required property string modelData

            Layout.fillWidth: true
            Layout.preferredWidth: 10
            Layout.minimumWidth: 10
            implicitHeight: cell.implicitHeight + 16
            radius: 10

            RowLayout {
                id: cell
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8

                Label {
                    text: index + 1
                    font.pixelSize: Theme.caption2
                    color: PaletteColors.muted
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 18
                }
                Label {
                    text: modelData
                    font.family: Theme.monospace
                    font.pixelSize: Theme.subheadline
                    Layout.fillWidth: true
                    // A word wider than its cell is scaled down, never cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.smallestAmount
                }
            }
        }
    }
}
