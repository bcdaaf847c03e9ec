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

    // The rows of a list: the items that show one entry.
    function rowsOf(item, found) {
        if (item.entry !== undefined)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            rowsOf(item.children[i], found)
        return found
    }

    function texts(item, found) {
        if (item.text !== undefined && item.font !== undefined)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], found)
        return found
    }

    // Lists as wide as the cards of both tabs at 320 and 390 points, and narrower still: every
    // text of a row in its own style, whatever its amount; an amount that does not fit beside
    // its texts takes its own line and breaks only before its ticker; no number cut, no memo
    // squeezed to a letter, every row a whole number of points high.
    function test_amounts_keep_their_style() {
        const rent = "#1234501 · Rent for March and April, split three ways; thanks for the deposit, Bo"
        const million = [
            { glyph: "↓", direction: "Received", detail: "#1200000 · salary", amount: "+1,234,567.12345678 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "#1234567 · rent for the whole building", amount: "−1,234,567.12345678 QUILM", incoming: false },
            { glyph: "↓", direction: "Received", detail: "#1200000 · salary", amount: "+1,234.12345678 QUILM", incoming: true },
            { glyph: "↓", direction: "Mined", detail: "#1233000", amount: "+12.5 QUILM", incoming: true },
            { glyph: "↓", direction: "Received", detail: rent, amount: "+1.5 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "pending", amount: "−0.25 QUILM", incoming: false },
        ]
        const largest = [
            { glyph: "↓", direction: "Received", detail: "#1234567 · everything at once", amount: "+184,467,440,737.09551615 QUILM", incoming: true },
            { glyph: "↑", direction: "Sent", detail: "pending", amount: "−184,467,440,737.09551615 QUILM", incoming: false },
            { glyph: "↓", direction: "Mined", detail: "#1", amount: "+0.00000001 QUILM", incoming: true },
        ]
        // [list width, rows, amounts beside their texts, amounts on their own line, amounts on two lines]
        const cases = [
            [280, million, ["+12.5 QUILM", "+1.5 QUILM", "−0.25 QUILM"], ["+1,234,567.12345678 QUILM", "+1,234.12345678 QUILM"], []],
            [292, million, ["+12.5 QUILM", "+1.5 QUILM"], ["−1,234,567.12345678 QUILM"], []],
            [350, million, ["+1,234.12345678 QUILM", "+1.5 QUILM"], ["+1,234,567.12345678 QUILM"], []],
            [362, million, ["+12.5 QUILM"], [], []],
            [280, largest, ["+0.00000001 QUILM"], ["+184,467,440,737.09551615 QUILM"], []],
            [362, largest, [], ["−184,467,440,737.09551615 QUILM"], []],
            [240, largest, [], [], ["+184,467,440,737.09551615 QUILM", "−184,467,440,737.09551615 QUILM"]],
        ]
        for (const [width, rows, beside, below, broken] of cases) {
            // Laid out first while hidden at no width, as a list on another tab is.
            const list = createTemporaryObject(listComponent, window, { width: 0, visible: false, rows: rows })
            verify(list)
            wait(0)
            list.width = width
            wait(0)
            list.visible = true
            waitForRendering(list)
            const rowItems = rowsOf(list, [])
            compare(rowItems.length, rows.length)
            for (const row of rowItems) {
                const amount = findChild(row, "amount")
                const detail = findChild(row, "detail")
                const where = width + ": " + amount.text
                for (const t of texts(row, [])) {
                    compare(t.fontSizeMode, Text.FixedSize, where + ": " + t.text + " is fitted")
                    verify(t.font.pixelSize >= Theme.caption, where + ": " + t.text + " is below the caption style")
                }
                compare(amount.font.pixelSize, Theme.subheadline, where)
                compare(amount.font.weight, Font.DemiBold, where)
                compare(row.height, Math.round(row.height), where + ": the row's height is not whole")
                compare(row.y, Math.round(row.y), where + ": the row does not start on a whole point")
                const column = findChild(row, "texts")
                verify(amount.x >= 0 && amount.x + amount.width <= row.width + 0.5, where + " leaves its row")
                verify(amount.contentWidth <= amount.width + 0.5, where + " is cut: " + amount.contentWidth + " in " + amount.width)
                probe.font = amount.font
                const number = amount.text.slice(0, amount.text.indexOf(" QUILM"))
                if (amount.lineCount === 2) {
                    verify(probe.advanceWidth(amount.text) > amount.width, where + " breaks though it fits")
                    verify(probe.advanceWidth(number) <= amount.width, where + " breaks inside its number")
                } else {
                    compare(amount.lineCount, 1, where)
                }
                compare(amount.lineCount === 2, broken.indexOf(amount.text) >= 0, where + " breaks: " + amount.lineCount)
                if (row.amountBelow) {
                    verify(amount.y >= column.y + column.height, where + " is not beneath its texts")
                    compare(amount.width, row.width, where + " does not take the row's width")
                    compare(column.width, row.width - column.x, where + ": the detail line lacks the row's width")
                } else {
                    verify(amount.x >= column.x + column.width, where + " overlaps its texts")
                    compare(amount.lineCount, 1, where)
                }
                if (beside.indexOf(amount.text) >= 0)
                    compare(row.amountBelow, false, where + " is not beside its texts")
                if (below.indexOf(amount.text) >= 0 || broken.indexOf(amount.text) >= 0)
                    compare(row.amountBelow, true, where + " is not on its own line")
                // The height whole, and a memo's first characters at least.
                probe.font = detail.font
                const at = detail.text.indexOf(" · ")
                const shown = at < 0 || detail.text.length - at - 3 <= 4 ? detail.text : detail.text.slice(0, at + 7) + "…"
                verify(detail.width + 0.5 >= probe.advanceWidth(shown), where + ": " + detail.text + " shows less than " + shown)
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
