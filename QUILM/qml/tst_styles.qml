import QtQuick
import QtQuick.Controls
import QtTest
import QUILM

// The phone styles as drawn: a disabled control looks different from its enabled form, touch
// targets are 44 points high, the longest amount fits its card at both phone widths, and a text
// field shows a text longer than itself from its start once it is not being edited.
Item {
    id: host
    width: 400
    height: 900

    readonly property string largest: "184,467,440,737.09551615"

    Component { id: prominent; ProminentButton { text: "I have the words" } }
    Component { id: bordered; BorderedButton { text: "Copy all 24 words" } }
    Component { id: plain; PlainButton { text: "Send" } }
    Component { id: destructive; PlainButton { text: "Remove wallet from this phone"; destructive: true } }
    Component { id: field; RoundedField { text: "word" } }
    Component { id: formRow; FormField { width: 300 } }
    Component { id: roundedField; RoundedField { width: 300 } }
    Component { id: ground; Rectangle { color: PaletteColors.background } }

    // An address: longer than any field is wide.
    readonly property string address: "qm1" + "0123456789abcdef".repeat(8) + "89abcdef"

    // The home screen's state as the wallet tab reads it.
    Component {
        id: homeState
        QtObject {
            property int tab: 0
            property string sheet: ""
            property bool hide: false
            property string totalText: host.largest
            property string spendableLine: "spendable " + host.largest + "  ·  unlocking " + host.largest
            property string tipText: "18446744073709551615"
            property string scannedText: "18446744073709551615"
            property string status: "up to date"
            property bool hasErr: false
            property string err: ""
            property var recent: [
                { glyph: "↓", direction: "Received", detail: "#1234567 · everything at once",
                  amount: "+" + host.largest + " QUILM", incoming: true },
                { glyph: "↑", direction: "Sent", detail: "pending", amount: "−" + host.largest + " QUILM",
                  incoming: false },
            ]
            function refresh() {}
            function toggleHide() { hide = !hide }
        }
    }
    Component { id: walletTab; WalletTab {} }

    TestCase {
        name: "Styles"
        when: windowShown

        // Of the columns left of `width` (all when not given).
        function differingPixels(a, b, width) {
            let count = 0
            for (let y = 0; y < a.height; ++y) {
                for (let x = 0; x < (width === undefined ? a.width : width); ++x) {
                    const p = a.pixel(x, y), q = b.pixel(x, y)
                    if (Math.abs(p.r - q.r) + Math.abs(p.g - q.g) + Math.abs(p.b - q.b) > 0.3)
                        ++count
                }
            }
            return count
        }

        function test_disabled_controls_look_disabled_data() {
            return [
                { tag: "bordered-prominent", component: prominent },
                { tag: "bordered", component: bordered },
                { tag: "borderless", component: plain },
                { tag: "destructive", component: destructive },
                { tag: "rounded-border field", component: field },
            ]
        }

        function test_disabled_controls_look_disabled(data) {
            const enabled = createTemporaryObject(data.component, host, { x: 10, y: 10 })
            const disabled = createTemporaryObject(data.component, host, { x: 10, y: 80, enabled: false })
            waitForRendering(disabled)
            const a = grabImage(enabled)
            const b = grabImage(disabled)
            compare(a.width, b.width)
            verify(differingPixels(a, b) > 30, "the disabled form looks like the enabled one")
        }

        function test_touch_targets_data() { return test_disabled_controls_look_disabled_data() }

        function test_touch_targets(data) {
            const control = createTemporaryObject(data.component, host, { font: Qt.font({ pixelSize: Theme.caption }) })
            verify(control.height >= 44, control.height)
            verify(control.width >= 44, control.width)
        }

        function test_a_long_text_shows_from_its_start_when_not_edited_data() {
            return [
                { tag: "form row, typed", component: formRow, typed: true },
                { tag: "form row, set while not edited", component: formRow, typed: false },
                { tag: "rounded-border field, typed", component: roundedField, typed: true },
                { tag: "rounded-border field, set while not edited", component: roundedField, typed: false },
            ]
        }

        function test_a_long_text_shows_from_its_start_when_not_edited(data) {
            // The fields' white text shows only on the app's dark ground.
            createTemporaryObject(ground, host, { width: host.width, height: 220 })
            const edited = createTemporaryObject(data.component, host, { x: 10, y: 10 })
            const other = createTemporaryObject(data.component, host, { x: 10, y: 80 })
            // Where the first character is drawn, from the left margin (positionToRectangle counts
            // from inside the padding): 0 when the text shows from its start.
            function start() { return edited.positionToRectangle(0).x }
            if (data.typed) {
                mouseClick(edited)
                verify(edited.activeFocus)
                for (const c of host.address)
                    keyClick(c)
                compare(edited.text, host.address)
                // While typing, the field follows the cursor at the end of the text.
                const cursor = edited.cursorRectangle
                verify(cursor.x >= edited.leftPadding && cursor.x <= edited.width - edited.rightPadding,
                       "the cursor is out of sight at " + cursor.x)
                verify(start() < 0, "a text longer than the field shows its end while typed")
                // Drawn so, as the user saw it while typing.
                waitForRendering(edited)
                // Done with it: the user goes on to the next field.
                mouseClick(other)
                verify(!edited.activeFocus)
            } else {
                // As the send form's fields get their texts back when the sheet opens again.
                edited.text = host.address
            }
            compare(start(), 0)
            // And it is drawn there: its first characters look as those of a field that holds only
            // them. (Qt can scroll a field without moving the text it has drawn.)
            const shown = createTemporaryObject(data.component, host,
                                                { x: 10, y: 150, text: host.address.substring(0, 12) })
            waitForRendering(edited)
            waitForRendering(shown)
            const firstTen = shown.leftPadding + shown.positionToRectangle(10).x
            compare(differingPixels(grabImage(edited), grabImage(shown), firstTen), 0)

            // A tap on the shown start puts the cursor there, and the text stays where it was.
            mouseClick(edited, edited.leftPadding + edited.positionToRectangle(3).x + 1, edited.height / 2)
            verify(edited.activeFocus)
            compare(edited.cursorPosition, 3)
            compare(start(), 0)
        }

        function inside(item, outer) {
            const r = item.mapToItem(outer, 0, 0, item.width, item.height)
            return r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= outer.width + 0.5
                && r.y + r.height <= outer.height + 0.5
        }

        function test_the_largest_amount_fits_its_card_data() {
            return [ { tag: "320 points", width: 320 }, { tag: "390 points", width: 390 } ]
        }

        function test_the_largest_amount_fits_its_card(data) {
            const home = createTemporaryObject(homeState, host)
            const tab = createTemporaryObject(walletTab, host, { width: data.width, home: home })
            waitForRendering(tab)
            const card = findChild(tab, "balanceCard")
            for (const name of ["total", "ticker", "networkBadge", "hideSwitch", "spendable",
                                "receiveButton", "sendButton"]) {
                const item = findChild(card, name)
                verify(item, name)
                verify(inside(item, card), name + " reaches outside the balance card")
            }
            const total = findChild(card, "total")
            verify(total.contentWidth <= total.width + 0.5, "the total is cut")
            const list = findChild(tab, "recentList")
            const amounts = []
            function collect(item) {
                if (item.objectName === "amount")
                    amounts.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(list)
            compare(amounts.length, 2)
            for (const amount of amounts) {
                verify(inside(amount, list), "an amount reaches outside the list's card")
                verify(amount.contentWidth <= amount.width + 0.5, "an amount is cut")
                verify(amount.contentHeight <= amount.height + 0.5, "an amount is cut")
            }
        }
    }
}
