import QtQuick
import QtTest
import QUILM

// The home screen's sheet dragged, flicked and keyed away as a phone's sheets are. The window is
// short, so that the send form scrolls. Moves are given timestamps by the test's own clock (each
// move's delay), so a slow drag and a flick differ however busy the machine.
Item {
    id: window
    width: 320
    height: 300

    Component {
        id: homeComponent
        HomeView { width: window.width; height: window.height }
    }

    TestCase {
        name: "SheetDrag"
        when: windowShown

        function openHome(sheet) {
            const home = createTemporaryObject(homeComponent, window)
            verify(home)
            home.model.hide = false
            home.model.node = ""
            home.model.sheet = sheet
            const popup = findChild(home, "sheet")
            tryCompare(popup, "opened", true)
            compare(popup.y, Theme.sheetGap)
            // A sheet takes a finger only once it has rested for the double-tap interval.
            tryCompare(findChild(home, "sheetInputShield"), "resting", true)
            return home
        }

        function popupOf(home) { return findChild(home, "sheet") }
        function onSheet(home, name) {
            const content = popupOf(home).contentItem
            const item = content.objectName === name ? content : findChild(content, name)
            verify(item, name)
            return item
        }
        function centreOf(item) { return item.mapToItem(window, item.width / 2, item.height / 2) }
        function scrollOf(home) {
            function find(item) {
                if (item.atYBeginning !== undefined && item.contentHeight !== undefined)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = find(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            return find(popupOf(home).contentItem)
        }

        // Presses at `from` (window coordinates) and moves by `dy` (and `dx`) in `steps` moves,
        // `delay` ms apart; lets go only when `release`.
        function drag(from, dx, dy, steps, delay, release) {
            mousePress(window, from.x, from.y)
            for (let i = 1; i <= steps; ++i)
                mouseMove(window, from.x + dx * i / steps, from.y + dy * i / steps, delay, Qt.LeftButton)
            if (release)
                mouseRelease(window, from.x + dx, from.y + dy)
        }

        function test_a_drag_past_a_third_closes_as_close_does_data() {
            return [
                { tag: "receive from the bar", sheet: "receive", from: "sheetTitle" },
                { tag: "send from the bar", sheet: "send", from: "sheetTitle" },
                { tag: "send from its top", sheet: "send", from: "warning" },
                { tag: "phrase from its warning", sheet: "seed", from: "warn" },
                { tag: "view key from Close", sheet: "view", from: "closeButton" },
            ]
        }
        function test_a_drag_past_a_third_closes_as_close_does(data) {
            const home = openHome(data.sheet)
            home.model.to = "qm1dest"
            home.model.amt = "0.5"
            home.model.memo = "rent"
            const popup = popupOf(home)
            const third = popup.height / 3
            // Slowly: 10 points every 40 ms, no flick.
            const from = centreOf(onSheet(home, data.from))
            drag(from, 0, third + 30, Math.ceil((third + 30) / 10), 40, false)
            // The sheet follows the finger, and the dim lightens with it.
            verify(popup.y > Theme.sheetGap + third, "the sheet stays at " + popup.y)
            compare(home.model.sheet, data.sheet)
            mouseRelease(window, from.x, from.y + third + 30)
            compare(home.model.sheet, "")
            tryCompare(popup, "visible", false)
            // As Close: the send form keeps what was typed.
            compare(home.model.to, "qm1dest")
            compare(home.model.amt, "0.5")
            compare(home.model.memo, "rent")
        }

        function test_a_short_drag_springs_back_data() {
            return [
                { tag: "down a fifth", dx: 0, dy: 0.2 },
                { tag: "down nearly a third", dx: 0, dy: 0.3 },
                { tag: "up", dx: 0, dy: -0.2 },
                { tag: "sideways", dx: 120, dy: 0.1 },
            ]
        }
        function test_a_short_drag_springs_back(data) {
            const home = openHome("receive")
            const popup = popupOf(home)
            const dy = data.dy * popup.height
            drag(centreOf(onSheet(home, "sheetTitle")), data.dx, dy, 10, 40, true)
            compare(home.model.sheet, "receive")
            tryCompare(popup, "y", Theme.sheetGap)
            verify(popup.opened)
            compare(onSheet(home, "sheetDrag").offset, 0)
        }

        function test_a_drag_from_close_does_not_tap_it() {
            const home = openHome("receive")
            const popup = popupOf(home)
            drag(centreOf(onSheet(home, "closeButton")), 0, 60, 6, 40, true)
            compare(home.model.sheet, "receive")
            tryCompare(popup, "y", Theme.sheetGap)
        }

        function test_a_flick_closes() {
            const home = openHome("send")
            const popup = popupOf(home)
            // 60 points in 30 ms: 2000 points a second.
            drag(centreOf(onSheet(home, "sheetTitle")), 0, 60, 3, 10, true)
            compare(home.model.sheet, "")
            tryCompare(popup, "visible", false)
        }

        function test_a_finger_that_stops_before_letting_go_flicks_nothing() {
            const home = openHome("send")
            const popup = popupOf(home)
            const from = centreOf(onSheet(home, "sheetTitle"))
            drag(from, 0, 60, 3, 10, false)
            // Held still for a moment, then let go where it is.
            mouseMove(window, from.x, from.y + 60, 200, Qt.LeftButton)
            mouseRelease(window, from.x, from.y + 60)
            compare(home.model.sheet, "send")
            tryCompare(popup, "y", Theme.sheetGap)
        }

        function test_escape_and_back_close_with_nothing_focused_data() {
            return [
                { tag: "escape, receive", key: Qt.Key_Escape, sheet: "receive" },
                { tag: "escape, phrase", key: Qt.Key_Escape, sheet: "seed" },
                { tag: "back, send", key: Qt.Key_Back, sheet: "send" },
                { tag: "back, view key", key: Qt.Key_Back, sheet: "view" },
            ]
        }
        function test_escape_and_back_close_with_nothing_focused(data) {
            const home = openHome(data.sheet)
            home.model.to = "qm1dest"
            keyClick(data.key)
            compare(home.model.sheet, "")
            tryCompare(popupOf(home), "visible", false)
            compare(home.model.to, "qm1dest")
        }

        function test_escape_closes_while_typing() {
            const home = openHome("send")
            const field = onSheet(home, "memoField")
            mouseClick(field)
            verify(field.activeFocus)
            keyClick(Qt.Key_X)
            compare(home.model.memo, "x")
            keyClick(Qt.Key_Escape)
            compare(home.model.sheet, "")
            compare(home.model.memo, "x")
        }

        // A finger (touch) from `from` down by `dy` in moves of 10 points; the scroll of a sheet
        // follows fingers, not the mouse.
        function touchDrag(from, dy) {
            const touch = touchEvent(window)
            touch.press(0, window, from.x, from.y).commit()
            for (let moved = 10; moved <= dy; moved += 10) {
                wait(20)
                touch.move(0, window, from.x, from.y + moved).commit()
            }
            return touch
        }

        function test_content_that_scrolls_scrolls_first() {
            const home = openHome("send")
            const popup = popupOf(home)
            const scroll = scrollOf(home)
            verify(scroll)
            const extent = scroll.contentHeight - scroll.height
            verify(extent > 40, "the form scrolls by " + extent)
            scroll.contentY = scroll.originY + extent
            verify(!scroll.atYBeginning)

            // Inside the scrolled form a drag down scrolls it, past its top too; the sheet stays.
            const inside = centreOf(onSheet(home, "sendSection"))
            const touch = touchDrag(inside, extent + 80)
            verify(scroll.contentY < scroll.originY + extent, "the form did not scroll")
            compare(popup.y, Theme.sheetGap)
            touch.release(0, window, inside.x, inside.y + extent + 80).commit()
            tryCompare(scroll, "moving", false)
            verify(scroll.atYBeginning)
            compare(home.model.sheet, "send")
            compare(popup.y, Theme.sheetGap)

            // At its top, a further drag down moves the sheet.
            const again = touchDrag(inside, popup.height / 2)
            verify(popup.y > Theme.sheetGap + popup.height / 3, "the sheet stays at " + popup.y)
            compare(scroll.contentY, scroll.originY)
            again.release(0, window, inside.x, inside.y + popup.height / 2).commit()
            compare(home.model.sheet, "")
            tryCompare(popup, "visible", false)
        }

        // A second finger lands on the sheet while the first drags it: on the bar, where nothing
        // takes it, or on the address, whose selectable text does. The drag stays with the first
        // finger and ends when that finger lifts, whichever finger lifts first: the sheet closes
        // or springs back, and never stays where the fingers left it. Some platforms report a
        // finger that did not move alongside the one that did, some only the one that changed.
        function test_a_second_finger_neither_restarts_nor_strands_the_drag_data() {
            const rows = []
            for (const still of [true, false]) {
                for (const secondFirst of [true, false]) {
                    for (const place of [{ dy: 80, second: "bar" }, { dy: 80, second: "addressText" },
                                         { dy: 120, second: "addressText" }]) {
                        rows.push({
                            tag: (place.dy === 80 ? "short" : "past a third") + ", second on "
                                 + (place.second === "bar" ? "the bar" : "the address") + " lifts "
                                 + (secondFirst ? "first" : "last")
                                 + (still ? ", both reported" : ", only the changed one reported"),
                            dy: place.dy, second: place.second, secondFirst: secondFirst, still: still,
                        })
                    }
                }
            }
            return rows
        }
        function test_a_second_finger_neither_restarts_nor_strands_the_drag(data) {
            const home = openHome("receive")
            const popup = popupOf(home)
            const area = onSheet(home, "sheetDrag")
            const closes = data.dy > popup.height / 3
            const from = centreOf(onSheet(home, "sheetTitle"))
            const touch = touchDrag(from, data.dy)
            // A finger's moves reach the sheet with the next frame.
            tryCompare(popup, "y", Theme.sheetGap + data.dy)

            const bar = onSheet(home, "sheetTitle").parent
            const second = data.second === "bar" ? bar.mapToItem(window, bar.width - 30, bar.height / 2)
                                                 : centreOf(onSheet(home, data.second))
            verify(second.y < window.height)
            // The other finger, reported as it stays where it is, or not at all.
            function alongside(sequence, id) { return data.still ? sequence.stationary(id) : sequence }

            alongside(touch.press(1, window, second.x, second.y), 0).commit()
            // The sheet still follows the first finger, from where it was.
            const to = Qt.point(from.x, from.y + data.dy + 10)
            wait(20)
            alongside(touch.move(0, window, to.x, to.y), 1).commit()
            tryCompare(popup, "y", Theme.sheetGap + data.dy + 10)
            verify(area.dragging)

            if (data.secondFirst) {
                alongside(touch.release(1, window, second.x, second.y), 0).commit()
                verify(area.dragging)
                touch.release(0, window, to.x, to.y).commit()
                verify(!area.dragging)
            } else {
                alongside(touch.release(0, window, to.x, to.y), 1).commit()
                verify(!area.dragging)
                touch.release(1, window, second.x, second.y).commit()
            }
            if (closes) {
                compare(home.model.sheet, "")
                tryCompare(popup, "visible", false)
            } else {
                compare(home.model.sheet, "receive")
                tryCompare(popup, "y", Theme.sheetGap)
                verify(popup.opened)
            }
        }

        // The scroll indicator takes no pointer: a drag over it at the form's top is a drag of
        // the sheet, as anywhere else on the form.
        function test_a_drag_over_the_scroll_indicator_moves_the_sheet() {
            const home = openHome("send")
            const popup = popupOf(home)
            const scroll = scrollOf(home)
            const bar = findChild(popup.contentItem, "scrollIndicator")
            verify(bar)
            verify(!bar.interactive)
            const over = bar.mapToItem(window, bar.width / 2, bar.height / 4)
            drag(over, 0, popup.height / 2, 6, 40, false)
            verify(popup.y > Theme.sheetGap + popup.height / 3, "the sheet stays at " + popup.y)
            compare(scroll.contentY, scroll.originY)
            mouseRelease(window, over.x, over.y + popup.height / 2)
            compare(home.model.sheet, "")
            tryCompare(popup, "visible", false)
        }

        function test_the_sheet_rests_below_a_strip_of_the_dimmed_screen() {
            const home = openHome("receive")
            const popup = popupOf(home)
            compare(popup.y, Theme.sheetGap)
            compare(popup.y + popup.height, window.height)
            verify(Theme.sheetGap >= 8 && Theme.sheetGap <= 12)
            verify(Theme.sheetRadius >= 10 && Theme.sheetRadius <= 12)
        }
    }
}
