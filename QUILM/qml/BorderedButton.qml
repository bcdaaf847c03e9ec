import QtQuick
import QUILM

// The bordered button: a rounded outline and label in its tint, not filled. Disabled, outline and
// label are dimmed.
RoundedButton {
    fillColor: down ? Theme.faded(tint, 0.16) : "transparent"
    borderWidth: 1.5
    borderColor: enabled ? tint : Theme.faded(tint, Theme.disabledFill)
}
