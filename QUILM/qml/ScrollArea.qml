import QtQuick
import QtQuick.Controls
import QUILM

// A vertical scroll view as a phone has it: a thin indicator shows where the content is only while
// it moves, fading out once it rests, and content that fits shows none. Every scrolling screen and
// sheet of the app is one of these.
ScrollView {
    id: area

    // The content is taller than the view, so there is somewhere to scroll to.
    readonly property bool scrolls: contentHeight > availableHeight
    readonly property ScrollBar indicator: ScrollBar.vertical

    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    // The style's own bar, made an indicator: it takes no pointer, and a pointer resting over it
    // does not bring it up.
    ScrollBar.vertical.objectName: "scrollIndicator"
    ScrollBar.vertical.interactive: false
    ScrollBar.vertical.policy: scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
    ScrollBar.vertical.padding: 3
    ScrollBar.vertical.contentItem: Rectangle {
        implicitWidth: 3
        implicitHeight: 3
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.45)
        opacity: 0

        states: State {
            name: "moving"
            when: area.indicator.active && area.scrolls
            PropertyChanges { target: area.indicator.contentItem; opacity: 1 }
        }
        transitions: Transition {
            from: "moving"
            SequentialAnimation {
                PauseAnimation { duration: 500 }
                NumberAnimation { property: "opacity"; to: 0; duration: 250 }
            }
        }
    }
}
