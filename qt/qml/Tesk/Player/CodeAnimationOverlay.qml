pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "CanvasOverlays.js" as Overlays

// The editor of a code animation's elements over the whole canvas while its visual editing is
// on: the selected element's box, a press that picks the element under the pointer, a drag that
// moves it and four squares that resize it. Each drag step is a "preview" command to the page;
// the release sends one "patch" with the last properties.
Item {
    id: overlay

    // The code-animation controller.
    required property var studio
    property var pendingProperties: ({})
    property string editingNode: ""

    readonly property var info: studio.state || ({})
    readonly property var node: {
        var nodes = info.nodes || []
        for (var i = 0; i < nodes.length; ++i) {
            if (nodes[i].id === info.selected)
                return nodes[i]
        }
        return null
    }
    readonly property var box: {
        var rect = studio.selectionRect || {}
        if (Object.keys(rect).length > 0)
            return rect
        if (node && node.rect)
            return node.rect
        return { x: 0, y: 0, width: 0, height: 0 }
    }
    readonly property bool editable: node !== null && node.editable !== false
    // Screen pixels per canvas pixel.
    readonly property real sx: width / Math.max(1, Program.editor.canvasWidth)
    readonly property real sy: height / Math.max(1, Program.editor.canvasHeight)

    function computed(name) {
        var fromBox = box.computed ? box.computed[name] : undefined
        if (fromBox !== undefined && fromBox !== null && fromBox !== "")
            return fromBox
        return node && node.computed ? node.computed[name] : undefined
    }

    function edit(properties) {
        if (!node)
            return
        editingNode = node.id
        pendingProperties = properties
        studio.command({ type: "preview", "id": node.id, properties: properties })
    }

    function finish() {
        if (editingNode !== "")
            studio.command({ type: "patch", "id": editingNode, properties: pendingProperties })
        editingNode = ""
        pendingProperties = {}
        studio.finishEdit()
    }

    objectName: "codeAnimationOverlay"

    Rectangle {
        objectName: "codeAnimationSelection"
        visible: overlay.node !== null
        x: overlay.box.x * overlay.sx
        y: overlay.box.y * overlay.sy
        width: overlay.box.width * overlay.sx
        height: overlay.box.height * overlay.sy
        color: "transparent"
        border.width: 1
        border.color: "#87edc4"
    }

    MouseArea {
        id: pickArea

        property point pressPoint
        property real startLeft: 0
        property real startTop: 0

        objectName: "codeAnimationPickArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => {
            pressPoint = Qt.point(mouse.x, mouse.y)
            startLeft = Overlays.leadingNumber(overlay.computed("left"), 0)
            startTop = Overlays.leadingNumber(overlay.computed("top"), 0)
            overlay.studio.command({ type: "pick", x: mouse.x / overlay.sx, y: mouse.y / overlay.sy })
        }
        onPositionChanged: mouse => {
            if (!pressed || !overlay.editable)
                return
            var move = Overlays.codeMove(startLeft, startTop, mouse.x - pressPoint.x, mouse.y - pressPoint.y, overlay.sx,
                                         overlay.sy, overlay.computed("position"))
            if (move)
                overlay.edit(move)
        }
        onReleased: overlay.finish()
        onCanceled: overlay.finish()
    }

    Repeater {
        model: overlay.editable ? 4 : 0

        delegate: Rectangle {
            id: square

            required property int index

            objectName: "codeAnimationResize-" + index
            width: 8
            height: 8
            radius: 2
            x: (overlay.box.x + (index === 1 || index === 3 ? overlay.box.width : 0)) * overlay.sx - 4
            y: (overlay.box.y + (index >= 2 ? overlay.box.height : 0)) * overlay.sy - 4
            color: "#87edc4"

            MouseArea {
                id: resizeArea

                property point pressPoint
                property real startWidth: 0
                property real startHeight: 0

                anchors.fill: parent
                anchors.margins: -3
                preventStealing: true
                cursorShape: square.index === 0 || square.index === 3 ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
                onPressed: mouse => {
                    pressPoint = resizeArea.mapToItem(overlay, mouse.x, mouse.y)
                    var computed = overlay.node && overlay.node.computed ? overlay.node.computed : {}
                    startWidth = Overlays.leadingNumber(computed.width, overlay.box.width)
                    startHeight = Overlays.leadingNumber(computed.height, overlay.box.height)
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    var p = resizeArea.mapToItem(overlay, mouse.x, mouse.y)
                    overlay.edit(Overlays.codeResize(square.index, startWidth, startHeight, p.x - pressPoint.x,
                                                     p.y - pressPoint.y, overlay.sx, overlay.sy))
                }
                onReleased: overlay.finish()
                onCanceled: overlay.finish()
            }
        }
    }
}
