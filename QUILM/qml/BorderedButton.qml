import QtQuick
import QtQuick.Controls
import QUILM

// The bordered button: a rounded outline and label in its tint, not filled. Disabled, outline and
// label are dimmed.
Button {
    id: control

    property color tint: Theme.defaultTint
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
        color: control.enabled ? control.tint : Theme.disabledLabel
    }

    background: ContinuousRect {
        implicitWidth: Theme.touchTarget
        implicitHeight: Theme.touchTarget
        radius: Theme.controlRadius
        color: control.down ? Theme.faded(control.tint, 0.16) : "transparent"
        borderWidth: 1.5
        borderColor: control.enabled ? control.tint : Theme.faded(control.tint, Theme.disabledFill)
    }
}
