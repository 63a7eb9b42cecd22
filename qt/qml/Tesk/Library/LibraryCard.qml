import QtQuick
import QtQuick.Controls
import Tesk

// A card of one local library item (an adjustment, a preset, a LUT, a sticker, a text preset, a
// shape, a code animation) or of an action such as saving a preset. It never changes the
// project itself: a click previews the item, "+" and a drop on the timeline commit it, both
// through the editor's library action.
Rectangle {
    id: card

    property string kind: ""
    property string entryId: ""
    property string title: ""
    property string filePath: ""
    property url thumbnail: ""
    property bool saveCard: false
    property bool removable: false
    // The lines the title may take under the glyph; a taller card gives a long title more.
    property int titleLines: 2
    readonly property bool hovered: hover.hovered
    readonly property alias ghost: ghost
    readonly property alias menu: menu

    signal saveRequested
    signal deleteRequested

    // The request for an action, built fresh: a preview plays at the playhead, anything else
    // goes to the end of the timeline.
    function request(action) {
        return {
            action: action,
            kind: kind,
            id: entryId,
            name: title,
            path: filePath,
            time: action === "preview" ? Program.editor.timelinePosition : Program.editor.timelineDuration,
            row: 0,
            insertion: true
        }
    }

    objectName: "libraryCard-" + kind + "-" + entryId
    implicitWidth: 90
    implicitHeight: 90
    width: implicitWidth
    height: implicitHeight
    radius: 6
    color: !enabled ? Tone.color("#222a32") : hovered ? Tone.cardHover : Tone.card
    border.color: hovered ? Tone.accent : Tone.cardLine
    opacity: enabled ? 1 : 0.45

    HoverHandler {
        id: hover
    }

    Image {
        anchors.fill: parent
        anchors.margins: 7
        anchors.bottomMargin: 29
        visible: String(card.thumbnail) !== ""
        source: card.thumbnail
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    Text {
        visible: String(card.thumbnail) === ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        text: card.saveCard ? "＋" : card.kind === "local-text" ? "T" : card.kind === "graphic" ? "◇" : "◈"
        font.pixelSize: 25
        color: Tone.accent
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        height: 15 * card.titleLines
        text: card.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: card.titleLines
        font.pixelSize: Tone.px(10)
        color: Tone.color("#d6e2eb")
    }

    MouseArea {
        id: area

        property point pressPoint: Qt.point(0, 0)
        property bool dragged: false

        objectName: "libraryCardDrag-" + card.kind + "-" + card.entryId
        anchors.fill: parent
        acceptedButtons: card.removable ? (Qt.LeftButton | Qt.RightButton) : Qt.LeftButton
        preventStealing: true

        function overlayPoint(mouse) {
            var layer = ghost.parent
            return layer ? area.mapToItem(layer, mouse.x, mouse.y) : Qt.point(mouse.x, mouse.y)
        }

        onPressed: mouse => {
            pressPoint = overlayPoint(mouse)
            dragged = false
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton) || card.saveCard)
                return
            var point = overlayPoint(mouse)
            if (!dragged && Math.abs(point.x - pressPoint.x) + Math.abs(point.y - pressPoint.y) < 6)
                return
            dragged = true
            ghost.x = point.x - 40
            ghost.y = point.y - 15
            ghost.dragging = true
        }
        onReleased: mouse => {
            if (mouse.button === Qt.RightButton) {
                menu.popup()
                return
            }
            if (dragged)
                ghost.Drag.drop()
            else if (card.saveCard)
                card.saveRequested()
            else if (card.kind === "graphic" && card.entryId === "custom")
                Program.editor.addGraphicClip("custom")
            else
                Program.editor.libraryAction(card.request(card.kind === "code-animation" ? "commit" : "preview"))
            dragged = false
            ghost.dragging = false
        }
        onCanceled: {
            dragged = false
            ghost.dragging = false
        }
    }

    InspectorActionButton {
        objectName: "libraryCardAdd-" + card.kind + "-" + card.entryId
        visible: card.hovered && !card.saveCard
        width: 22
        height: 22
        padding: 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 3
        text: "+"
        onClicked: Program.editor.libraryAction(card.request("commit"))
    }

    InspectorActionButton {
        objectName: "libraryCardDelete-" + card.entryId
        visible: card.hovered && card.removable
        width: 20
        height: 20
        padding: 0
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 3
        text: "×"
        onClicked: card.deleteRequested()
    }

    DarkMenu {
        id: menu
        objectName: "libraryCardMenu-" + card.entryId

        DarkMenuItem {
            objectName: "libraryCardMention-" + card.entryId
            text: qsTr("在剪辑助手中提及")
            onTriggered: Program.editor.agent.mention("import", card.entryId, card.title)
        }

        DarkMenuItem {
            objectName: "libraryCardRemove-" + card.entryId
            text: qsTr("从面板删除")
            onTriggered: card.deleteRequested()
        }
    }

    // What the timeline reads while the card is dragged over it.
    Rectangle {
        id: ghost

        property bool libraryItem: true
        readonly property var libraryRequest: card.request("commit")
        readonly property string kind: card.kind
        readonly property string label: card.title
        readonly property string resourceId: card.entryId
        readonly property int effectType: -1
        property bool dragging: false
        property var timelinePreview: ({})
        property bool insideTimeline: false

        objectName: "libraryCardGhost-" + card.entryId
        parent: card.Overlay.overlay ? card.Overlay.overlay : card
        z: 999
        width: 120
        height: 32
        radius: 6
        color: Tone.dragGhost
        border.color: Tone.dragGhostLine
        visible: dragging
        opacity: timelinePreview && timelinePreview.valid === true ? 0 : 1

        Drag.active: dragging
        Drag.source: ghost
        Drag.keys: ["tesk-library-item"]
        Drag.hotSpot.x: 40
        Drag.hotSpot.y: 15
        Drag.supportedActions: Qt.CopyAction
        Drag.proposedAction: Qt.CopyAction

        onDraggingChanged: {
            if (!dragging) {
                timelinePreview = {}
                insideTimeline = false
            }
        }

        Text {
            anchors.centerIn: parent
            width: parent.width - 12
            horizontalAlignment: Text.AlignHCenter
            text: ghost.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Tone.px(11)
            color: Tone.color("#d7e8ef")
        }
    }
}
