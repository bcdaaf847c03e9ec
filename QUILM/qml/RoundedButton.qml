import QtQuick
import QtQuick.Controls
import QUILM

// What the bordered and bordered-prominent buttons share: their height, padding, label (with an
// optional symbol before it) and continuous rounded corners. Each style gives the label's colour,
// the fill and the outline; a disabled label is dimmed.
Button {
    id: control

    property color tint: Theme.defaultTint
    property string symbol: ""
    property color labelColor: tint
    property color fillColor: "transparent"
    property real borderWidth: 0
    property color borderColor: "transparent"

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Theme.touchTarget + 6
    leftPadding: 18
    rightPadding: 18
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.body
    font.weight: Font.DemiBold

    contentItem: ButtonLabel {
        text: control.text
        font: control.font
        symbol: control.symbol
        color: control.enabled ? control.labelColor : Theme.disabledLabel
    }

    background: ContinuousRect {
        implicitWidth: Theme.touchTarget
        implicitHeight: Theme.touchTarget
        radius: Theme.controlRadius
        color: control.fillColor
        borderWidth: control.borderWidth
        borderColor: control.borderColor
    }
}
