import QtQuick

// Lies over what it shields and takes every tap, wheel turn and hover meant for it while that
// moves, and for the platform's double-tap interval after it came to rest. A finger that has just
// tapped may tap again before its owner has seen what now lies under it: the second tap of a
// double tap must land on nothing, not on a button that only just arrived there.
MouseArea {
    id: shield

    // What lies below is moving (a sheet sliding in or out); its rest starts when this turns false.
    property bool moving: false
    // Taps reach what lies below.
    readonly property bool resting: !moving && !rest.running

    // What lies below changed at once (another screen, another tab): it rests from now on.
    function changed() {
        rest.restart()
    }

    anchors.fill: parent
    z: 1000
    visible: !resting
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    preventStealing: true
    onWheel: (wheel) => wheel.accepted = true

    onMovingChanged: {
        if (moving)
            rest.stop()
        else
            rest.restart()
    }

    Timer {
        id: rest
        interval: Application.styleHints.mouseDoubleClickInterval
    }
}
