import QtQuick
import QtTest
import QUILM

// The home screen's views over a model without a wallet: what they show before any sync, and
// the state their buttons change.
Item {
    id: window
    width: 400
    height: 800

TestCase {
    id: test
    name: "HomeView"
    when: windowShown

    Component {
        id: homeComponent
        HomeView { width: 400; height: 800 }
    }

    SignalSpy { id: wipedSpy; signalName: "wiped" }

    Component {
        id: listComponent
        ActivityList { width: 400 }
    }

    function createHome() {
        const home = createTemporaryObject(homeComponent, window)
        verify(home)
        home.model.hide = false
        home.model.node = ""
        return home
    }

    function shown(home, name) {
        const item = findChild(home, name)
        verify(item, name)
        return item
    }

    // Until a tab's content or a sheet has rested, taps land on the shield over it.
    function rested(home) {
        tryCompare(shown(home, "tabInputShield"), "resting", true)
        tryCompare(shown(home, "sheetInputShield"), "resting", true)
    }

    function test_before_any_sync() {
        const home = createHome()
        compare(shown(home, "status").text, "syncing…")
        compare(shown(home, "total").text, "—")
        compare(shown(home, "spendable").text, "spendable —  ·  unlocking —")
        compare(findChild(shown(home, "tipRow"), "value").text, "—")
        compare(findChild(shown(home, "scannedRow"), "value").text, "—")
        compare(shown(home, "err").visible, false)
        compare(findChild(shown(home, "recentList"), "emptyNote").visible, true)
        compare(findChild(shown(home, "activityList"), "emptyNote").text, "No movements yet.")
    }

    function test_history_rows() {
        const list = createTemporaryObject(listComponent, window, { rows: [
            { glyph: "↓", direction: "Received", detail: "#120 · rent", amount: "+1.5 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "pending", amount: "−0.25 QUILM", incoming: false },
        ] })
        verify(list)
        compare(findChild(list, "emptyNote").visible, false)
        const texts = []
        const colours = {}
        function collect(item) {
            if (item.text !== undefined && item.visible) {
                texts.push(item.text)
                colours[item.text] = item.color
            }
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i])
        }
        collect(list)
        compare(texts.filter(t => t !== "No movements yet."),
                ["↓", "Received", "#120 · rent", "+1.5 QUILM", "↑", "Sent", "pending", "−0.25 QUILM"])
        compare(String(colours["+1.5 QUILM"]), String(PaletteColors.positive))
        compare(String(colours["−0.25 QUILM"]), "#ffffff")
    }

    FontMetrics { id: probe }

    function named(item, name, found) {
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            named(item.children[i], name, found)
        return found
    }

    // At the phone's narrowest (a card 280 wide) and at a common width: every amount on one line,
    // at its list's one size and drawn at that size; the height before a memo always whole.
    function test_long_amounts_keep_one_line_and_one_size() {
        const million = [
            { glyph: "↓", direction: "Received", detail: "#1200000 · salary", amount: "+1,234,567.12345678 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "#1234567 · rent for the whole building", amount: "−1,234,567.12345678 QUILM", incoming: false },
            { glyph: "↓", direction: "Received", detail: "#1200000 · salary", amount: "+1,234.12345678 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "pending", amount: "−0.25 QUILM", incoming: false },
        ]
        const largest = [
            { glyph: "↓", direction: "Received", detail: "#1234567 · everything at once", amount: "+184,467,440,737.09551615 QUILM", incoming: true },
            { glyph: "↓", direction: "Mined", detail: "#1", amount: "+0.00000001 QUILM", incoming: true },
        ]
        for (const [width, rows] of [[280, million], [350, million], [280, largest]]) {
            // Laid out first while hidden at no width, as a list on another tab is.
            const list = createTemporaryObject(listComponent, window, { width: 0, visible: false, rows: rows })
            verify(list)
            wait(0)
            list.width = width
            wait(0)
            list.visible = true
            waitForRendering(list)
            const amounts = named(list, "amount", [])
            const details = named(list, "detail", [])
            compare(amounts.length, rows.length)
            for (const a of amounts) {
                const where = width + ": " + a.text
                compare(a.lineCount, 1, where)
                compare(a.font.pixelSize, amounts[0].font.pixelSize, where)
                verify(a.font.pixelSize >= Theme.smallestAmount, where)
                probe.font = a.font
                verify(Math.abs(a.contentWidth - probe.advanceWidth(a.text)) < 1, where + " is drawn smaller than its size")
                verify(a.contentWidth <= a.width + 0.5, where + " is cut: " + a.contentWidth + " in " + a.width)
            }
            for (const d of details) {
                probe.font = d.font
                const head = d.text.split(" · ")[0] + (d.text.indexOf(" · ") >= 0 ? " · …" : "")
                verify(d.width + 0.5 >= probe.advanceWidth(head), width + ": " + d.text + " cuts the height")
            }
        }
    }

    function test_hide_switch() {
        const home = createHome()
        mouseClick(shown(home, "hideSwitch"))
        compare(home.model.hide, true)
        compare(shown(home, "total").text, "••••••")
        compare(shown(home, "spendable").text, "spendable ••••  ·  unlocking ••••")
        mouseClick(shown(home, "hideSwitch"))
        compare(shown(home, "total").text, "—")
    }

    function test_header_and_recent_buttons_switch_tabs() {
        const home = createHome()
        compare(home.model.tab, 0)
        mouseClick(shown(home, "seeAll"))
        compare(home.model.tab, 1)
        compare(shown(home, "tabBar").currentIndex, 1)
        home.model.tab = 0
        verify(!shown(home, "tabInputShield").resting)
        rested(home)
        mouseClick(shown(home, "menuButton"))
        compare(home.model.tab, 2)
    }

    function test_settings_tab() {
        const home = createHome()
        home.model.tab = 2
        rested(home)
        compare(findChild(shown(home, "rescanRow"), "subtitle").text, "Birth 0 · scanned to 0 · 0 unspent")
        compare(shown(home, "tipLine").text, "This phone believes this node. Tip 0.")
        verify(shown(home, "privacyWarning").text.length > 0)
        const field = shown(home, "nodeField")
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_X)
        compare(home.model.node, "x")
        mouseClick(shown(home, "seedRow"))
        compare(home.model.sheet, "seed")
        home.model.sheet = ""
        // No tap reaches the screen until the sheet has slid away and what it uncovered rested.
        mouseClick(shown(home, "viewKeyRow"))
        compare(home.model.sheet, "")
        tryCompare(shown(home, "sheet"), "visible", false)
        rested(home)
        mouseClick(shown(home, "viewKeyRow"))
        compare(home.model.sheet, "view")
        home.model.sheet = ""
    }

    function test_remove_wallet_leaves_at_once() {
        const home = createHome()
        wipedSpy.target = home
        wipedSpy.clear()
        home.model.tab = 2
        rested(home)
        mouseClick(shown(home, "removeButton"))
        compare(wipedSpy.count, 1)
    }

    function test_receive_opens_one_sheet() {
        const home = createHome()
        mouseClick(shown(home, "receiveButton"))
        compare(home.model.sheet, "receive")
        const sheet = shown(home, "sheet")
        tryCompare(sheet, "opened", true)
        home.model.sheet = ""
        tryCompare(sheet, "visible", false)
        rested(home)
        mouseClick(shown(home, "sendButton"))
        compare(home.model.sheet, "send")
        home.model.sheet = ""
    }
}
}
