import QtQuick
import QtQuick.Controls
import QtTest
import QUILM

// Scroll indicators as on a phone: shown while the content moves, faded out once it rests, and
// never shown for content that fits.
Item {
    id: host
    width: 320
    height: 568

    property ContentViewModel content

    // Where a screen appears: laid out at no size first, then at the phone's, as the root view
    // lays out a screen it has just made.
    Item { id: stage }

    Component { id: rootComponent; ContentViewModel {} }

    Component {
        id: areaComponent
        ScrollArea {
            property real tall: 0
            anchors.fill: parent
            Item { implicitWidth: 320; implicitHeight: tall }
        }
    }
    Component { id: onboardComponent; OnboardView { anchors.fill: parent; root: host.content } }
    Component {
        id: backupComponent
        BackupView {
            anchors.fill: parent
            Component.onCompleted: model.phrase = Array.from({ length: 24 }, (_, i) => "word" + (i + 1)).join(" ")
        }
    }
    Component { id: receiveComponent; ReceiveSheet { anchors.fill: parent; address: "qm1" + "ab".repeat(64) + "0123abcd" } }
    Component { id: sendComponent; SendSheet { anchors.fill: parent } }
    Component { id: homeComponent; HomeView { anchors.fill: parent } }
    Component { id: secretComponent; SecretView { anchors.fill: parent; value: "w ".repeat(24); gated: false } }

    TestCase {
        name: "ScrollIndicator"
        when: windowShown

        function init() {
            host.width = 320
            host.height = 568
            host.content = createTemporaryObject(rootComponent, host)
        }

        // Every vertical bar or indicator drawn over the view, whatever kind it is.
        function barsOf(item) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.orientation === Qt.Vertical && child.size !== undefined && child.contentItem)
                    found.push(child)
                found = found.concat(barsOf(child))
            }
            return found
        }

        function flickableOf(item) {
            if (item instanceof Flickable)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = flickableOf(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function drawnOne(bar) {
            return bar.visible && bar.contentItem.visible && bar.contentItem.opacity > 0
        }

        // Whether any of the bars is drawn.
        function drawn(bars) { return bars.some(drawnOne) }

        function at(view, w, h) {
            host.width = w
            host.height = h
            waitForRendering(view)
        }

        // A finger pressed at `fromY`, moved to `toY` in steps, `during` called after each step.
        function drag(item, fromY, toY, during) {
            const finger = touchEvent(item)
            finger.press(0, item, item.width / 2, fromY).commit()
            const step = toY > fromY ? 10 : -10
            for (let y = fromY + step; step > 0 ? y <= toY : y >= toY; y += step) {
                finger.move(0, item, item.width / 2, y).commit()
                if (during)
                    during(y)
            }
            finger.release(0, item, item.width / 2, toY).commit()
        }

        function test_content_that_fits_shows_none_even_when_dragged() {
            const area = createTemporaryObject(areaComponent, host, { tall: 300 })
            waitForRendering(area)
            const bars = barsOf(area)
            const flick = flickableOf(area)
            verify(bars.length > 0)
            verify(!drawn(bars))
            // Pulled past its top, the content follows the finger and springs back; no indicator
            // comes.
            let pulled = 0
            drag(area, 200, 400, y => {
                pulled = Math.max(pulled, -flick.contentY)
                verify(!drawn(bars), "drawn while dragged to " + y)
            })
            verify(pulled > 0, "the content did not follow the finger")
            tryVerify(() => !flick.moving, 10000)
            verify(!drawn(bars))
        }

        function test_taller_content_shows_it_only_while_moving() {
            const area = createTemporaryObject(areaComponent, host, { tall: 3000 })
            waitForRendering(area)
            const bars = barsOf(area)
            const flick = flickableOf(area)
            verify(area.scrolls)
            wait(200)
            verify(!drawn(bars), "drawn at rest")

            // The wheel of a pointer moves it.
            mouseWheel(area, 160, 300, 0, -120)
            tryVerify(() => flick.contentY > 0)
            verify(drawn(bars), "not drawn while the wheel moves the content")
            tryVerify(() => !flick.moving, 10000)
            tryVerify(() => !drawn(bars), 5000, "still drawn once the content rests")

            // The content glides on after a flick.
            flick.flick(0, -2500)
            tryVerify(() => flick.moving)
            verify(drawn(bars), "not drawn while the content glides")
            tryVerify(() => !flick.moving, 10000)
            tryVerify(() => !drawn(bars), 5000, "still drawn once the content rests")

            // A finger drags it.
            const start = flick.contentY
            let shownWhileDragged = true
            drag(area, 150, 450, y => { if (flick.moving && !drawn(bars)) shownWhileDragged = false })
            verify(flick.contentY < start, "the content did not follow the finger")
            verify(shownWhileDragged, "not drawn while the content follows the finger")
            tryVerify(() => !flick.moving, 10000)
            tryVerify(() => !drawn(bars), 5000, "still drawn once the content rests")
        }

        function test_no_screen_shows_one_at_rest_data() {
            return [
                { tag: "onboarding 320", component: onboardComponent, w: 320, h: 568 },
                { tag: "onboarding 390", component: onboardComponent, w: 390, h: 844 },
                { tag: "backup 320", component: backupComponent, w: 320, h: 568 },
                { tag: "backup 390", component: backupComponent, w: 390, h: 844 },
                { tag: "receive 320", component: receiveComponent, w: 320, h: 568 },
                { tag: "send 320", component: sendComponent, w: 320, h: 568 },
                { tag: "secret 320", component: secretComponent, w: 320, h: 568 },
                { tag: "home 320", component: homeComponent, w: 320, h: 568 },
            ]
        }

        // Not as the screen appears and settles, nor after.
        function test_no_screen_shows_one_at_rest(data) {
            stage.width = 0
            stage.height = 0
            const view = createTemporaryObject(data.component, stage)
            const bars = barsOf(view)
            verify(bars.length > 0)
            stage.width = data.w
            stage.height = data.h
            for (let i = 0; i < 20; ++i) {
                verify(!drawn(bars), "drawn at rest")
                wait(50)
            }
        }

        // The onboarding screen at 390 points has room for everything; the backup screen at 320
        // does not, and shows its indicator as it is scrolled.
        function test_screens_scroll_like_the_rest() {
            const onboard = createTemporaryObject(onboardComponent, host)
            at(onboard, 390, 844)
            verify(!onboard.scrolls)

            const backup = createTemporaryObject(backupComponent, host)
            at(backup, 320, 568)
            verify(backup.scrolls)
            const flick = flickableOf(backup)
            flick.flick(0, -2000)
            tryVerify(() => flick.moving)
            verify(drawn(barsOf(backup)))
        }
    }
}
