import QtQuick
import QtQuick.Controls
import QUILM

// The bordered-prominent button: filled with its tint, rounded corners, a white label with an
// optional symbol before it. Disabled, the fill and the label are dimmed.
Button {
    id: control

    property color tint: PaletteColors.accent
    property string symbol: ""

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
        color: control.enabled ? "white" : Theme.disabledLabel
    }

    background: ContinuousRect {
        implicitWidth: Theme.touchTarget
        implicitHeight: Theme.touchTarget
        radius: Theme.controlRadius
        color: !control.enabled ? Theme.faded(control.tint, Theme.disabledFill)
             : control.down ? Qt.darker(control.tint, 1.25) : control.tint
    }
}
