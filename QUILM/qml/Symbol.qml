import QtQuick

// A named symbol of the phone platform, drawn in its colour in a square of `size` points.
// Known names: wallet.pass, list.bullet, gearshape, arrow.clockwise, eye, eye.slash,
// arrow.down.left, arrow.up.right.
Canvas {
    id: symbol

    property string name
    property color color: "white"
    property real size: 22

    implicitWidth: size
    implicitHeight: size
    antialiasing: true

    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        // Every symbol is drawn on a 24-unit grid.
        const s = Math.min(width, height) / 24
        ctx.save()
        ctx.translate((width - 24 * s) / 2, (height - 24 * s) / 2)
        ctx.scale(s, s)
        ctx.strokeStyle = symbol.color
        ctx.fillStyle = symbol.color
        ctx.lineWidth = 1.9
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        paintSymbol(ctx, symbol.name)
        ctx.restore()
    }

    function roundedRect(ctx, x, y, w, h, r) {
        ctx.beginPath()
        ctx.moveTo(x + r, y)
        ctx.lineTo(x + w - r, y)
        ctx.arcTo(x + w, y, x + w, y + r, r)
        ctx.lineTo(x + w, y + h - r)
        ctx.arcTo(x + w, y + h, x + w - r, y + h, r)
        ctx.lineTo(x + r, y + h)
        ctx.arcTo(x, y + h, x, y + h - r, r)
        ctx.lineTo(x, y + r)
        ctx.arcTo(x, y, x + r, y, r)
        ctx.closePath()
    }

    function line(ctx, x1, y1, x2, y2) {
        ctx.beginPath()
        ctx.moveTo(x1, y1)
        ctx.lineTo(x2, y2)
        ctx.stroke()
    }

    function dot(ctx, x, y, r) {
        ctx.beginPath()
        ctx.arc(x, y, r, 0, 2 * Math.PI)
        ctx.fill()
    }

    function eye(ctx) {
        ctx.beginPath()
        ctx.moveTo(2.5, 12)
        ctx.quadraticCurveTo(12, 1.5, 21.5, 12)
        ctx.quadraticCurveTo(12, 22.5, 2.5, 12)
        ctx.closePath()
        ctx.stroke()
        dot(ctx, 12, 12, 3.2)
    }

    function paintSymbol(ctx, name) {
        switch (name) {
        case "wallet.pass": {
            // A pass in its wallet: the card, a stripe across its top, the clasp on the right.
            roundedRect(ctx, 3, 5, 18, 14, 3)
            ctx.stroke()
            line(ctx, 3.5, 9.5, 20.5, 9.5)
            roundedRect(ctx, 14, 12, 7, 4.5, 1.5)
            ctx.stroke()
            dot(ctx, 16.8, 14.25, 1)
            break
        }
        case "list.bullet": {
            for (const y of [6.5, 12, 17.5]) {
                dot(ctx, 4.5, y, 1.7)
                line(ctx, 9, y, 20.5, y)
            }
            break
        }
        case "gearshape": {
            // Eight teeth around a ring, and the hub.
            ctx.lineWidth = 3
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4
                line(ctx, 12 + 6.8 * Math.cos(a), 12 + 6.8 * Math.sin(a),
                     12 + 9.4 * Math.cos(a), 12 + 9.4 * Math.sin(a))
            }
            ctx.lineWidth = 2.2
            ctx.beginPath()
            ctx.arc(12, 12, 6.6, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.lineWidth = 1.9
            ctx.beginPath()
            ctx.arc(12, 12, 2.6, 0, 2 * Math.PI)
            ctx.stroke()
            break
        }
        case "arrow.clockwise": {
            // A circle open at the top right, its head at the top pointing along the turn.
            ctx.beginPath()
            ctx.arc(12, 12.5, 7.5, -Math.PI * 0.28, Math.PI * 1.5)
            ctx.stroke()
            ctx.beginPath()
            ctx.moveTo(9.4, 2.2)
            ctx.lineTo(12.6, 5)
            ctx.lineTo(9.4, 7.8)
            ctx.stroke()
            break
        }
        case "eye":
            eye(ctx)
            break
        case "eye.slash": {
            eye(ctx)
            line(ctx, 4, 3.5, 20, 20.5)
            break
        }
        case "arrow.down.left": {
            line(ctx, 18, 6, 6.5, 17.5)
            ctx.beginPath()
            ctx.moveTo(6.5, 8.5)
            ctx.lineTo(6.5, 17.5)
            ctx.lineTo(15.5, 17.5)
            ctx.stroke()
            break
        }
        case "arrow.up.right": {
            line(ctx, 6, 18, 17.5, 6.5)
            ctx.beginPath()
            ctx.moveTo(8.5, 6.5)
            ctx.lineTo(17.5, 6.5)
            ctx.lineTo(17.5, 15.5)
            ctx.stroke()
            break
        }
        }
    }
}
