import QtQuick

// A rounded rectangle with continuous corners, as the phone draws them: the curvature rises
// gradually out of the straight edge instead of switching to a circular arc, so the corner starts
// about one and a half radii from it. Filled with `color`, outlined `borderWidth` points wide.
Canvas {
    id: shape

    property real radius: 0
    property color color: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 0

    antialiasing: true

    onRadiusChanged: requestPaint()
    onColorChanged: requestPaint()
    onBorderColorChanged: requestPaint()
    onBorderWidthChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    // The top-right corner from the end of the top edge to the start of the right edge, as
    // multiples of the radius: [a, b] is the point `a` in from the right edge and `b` down from
    // the top. Each entry is a cubic segment (three points) or a straight one (one point).
    readonly property var corner: [
        [[1.08849, 0], [0.86841, 0], [0.66993, 0.06550]],
        [[0.63149, 0.07491]],
        [[0.37282, 0.16906], [0.16906, 0.37282], [0.07491, 0.63149]],
        [[0.06550, 0.66993]],
        [[0, 0.86841], [0, 1.08849], [0, 1.52866]],
    ]
    readonly property real reach: 1.52866

    function tracePath(ctx, x0, y0, x1, y1, r) {
        // Each corner's frame: its point, the direction back along the edge arriving at it (a),
        // and the direction along the edge leaving it (b).
        const corners = [
            { x: x1, y: y0, ax: -1, ay: 0, bx: 0, by: 1 },
            { x: x1, y: y1, ax: 0, ay: -1, bx: -1, by: 0 },
            { x: x0, y: y1, ax: 1, ay: 0, bx: 0, by: -1 },
            { x: x0, y: y0, ax: 0, ay: 1, bx: 1, by: 0 },
        ]
        function at(c, p) { return [c.x + (p[0] * c.ax + p[1] * c.bx) * r, c.y + (p[0] * c.ay + p[1] * c.by) * r] }
        ctx.beginPath()
        const start = at(corners[3], [0, reach])
        ctx.moveTo(start[0], start[1])
        for (const c of corners) {
            const edgeEnd = at(c, [reach, 0])
            ctx.lineTo(edgeEnd[0], edgeEnd[1])
            for (const segment of corner) {
                const p = segment.map(q => at(c, q))
                if (p.length === 3)
                    ctx.bezierCurveTo(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1])
                else
                    ctx.lineTo(p[0][0], p[0][1])
            }
        }
        ctx.closePath()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const inset = borderWidth / 2
        const w = width - 2 * inset
        const h = height - 2 * inset
        if (w <= 0 || h <= 0)
            return
        // A radius too large for the shape is reduced so that the corners still meet the edges.
        const r = Math.max(0, Math.min(radius, Math.min(w, h) / 2 / reach))
        tracePath(ctx, inset, inset, inset + w, inset + h, r)
        if (color.a > 0) {
            ctx.fillStyle = color
            ctx.fill()
        }
        if (borderWidth > 0 && borderColor.a > 0) {
            ctx.lineWidth = borderWidth
            ctx.strokeStyle = borderColor
            ctx.stroke()
        }
    }
}
