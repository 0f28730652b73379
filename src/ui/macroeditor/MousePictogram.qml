import QtQuick

// A mouse seen from above with one button marked: 0 left, 1 middle (wheel),
// 2 right, 3 back, 4 forward; -1 marks none. The side buttons show only when
// one of them is marked.
Canvas {
    id: pictogram

    property int button: -1
    readonly property bool sideButtons: button === 3 || button === 4
    readonly property color mark: "#0066FF"

    width: sideButtons ? 44 : 40
    height: 54
    onButtonChanged: requestPaint()
    onWidthChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const ox = sideButtons ? 4 : 0;
        const body = () => {
            ctx.beginPath();
            ctx.roundedRect(ox + 1, 1, 38, 52, 18, 18);
        };
        ctx.lineWidth = 1.5;
        ctx.strokeStyle = "white";

        body();
        ctx.fillStyle = "#2b2d31";
        ctx.fill();

        ctx.save();
        body();
        ctx.clip();
        ctx.fillStyle = mark;
        if (button === 0)
            ctx.fillRect(ox, 0, 20, 22);
        else if (button === 2)
            ctx.fillRect(ox + 20, 0, 20, 22);
        ctx.restore();

        body();
        ctx.stroke();
        ctx.beginPath();
        ctx.moveTo(ox + 20, 1);
        ctx.lineTo(ox + 20, 8);
        ctx.moveTo(ox + 20, 18);
        ctx.lineTo(ox + 20, 22);
        ctx.moveTo(ox + 1, 22);
        ctx.lineTo(ox + 39, 22);
        ctx.stroke();

        ctx.beginPath();
        ctx.roundedRect(ox + 17, 8, 6, 10, 3, 3);
        ctx.fillStyle = button === 1 ? mark : "#2b2d31";
        ctx.fill();
        ctx.stroke();

        if (sideButtons) {
            for (const [number, top] of [[4, 18], [3, 30]]) {
                ctx.beginPath();
                ctx.roundedRect(0.75, top, 5, 9, 2, 2);
                ctx.fillStyle = button === number ? mark : "#2b2d31";
                ctx.fill();
                ctx.stroke();
            }
        }
    }
}
