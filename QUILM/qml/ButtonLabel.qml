import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QUILM

// A button's title with an optional symbol, centred; a title too long for the button is scaled
// down rather than cut.
Item {
    id: label

    property string text
    property font font
    property color color
    property string symbol: ""
    // The symbol after the title rather than before it.
    property bool symbolTrailing: false
    property int alignment: Qt.AlignHCenter

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(title.implicitHeight, icon.visible ? icon.implicitHeight : 0)

    RowLayout {
        id: row
        spacing: 6
        width: Math.min(implicitWidth, label.width)
        height: label.height
        x: label.alignment === Qt.AlignLeft ? 0 : (label.width - width) / 2
        layoutDirection: label.symbolTrailing ? Qt.RightToLeft : Qt.LeftToRight

        Symbol {
            id: icon
            visible: label.symbol !== ""
            name: label.symbol
            color: label.color
            size: Math.round(label.font.pixelSize * 1.15)
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            id: title
            objectName: "buttonTitle"
            text: label.text
            font: label.font
            color: label.color
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.caption2
            verticalAlignment: Text.AlignVCenter
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
