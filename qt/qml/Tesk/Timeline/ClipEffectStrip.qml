pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "ClipEffect.js" as Effects

// The time range of the clip effect selected on the inspector's effects page, as a bar across
// the clip with a grip at each end. A grip drag edits the range live as one undo step; the
// visible strip is the timeline view's `activeEffectStrip`.
Item {
    id: strip

    required property var clipData
    required property real timeScale
    required property TimelineView timelineView
    property bool locked: false
    property bool pageActive: false
    property bool adjusting: false
    readonly property var effect: pageActive ? Effects.find(Program.editor.appliedClipEffects, clipData.id, Program.editor.selectedEffect)
                                             : null
    readonly property bool shown: Effects.shown(pageActive, effect)
    property real liveStart: effect ? effect.start : 0
    property real liveEnd: effect ? effect.end : 0

    anchors.fill: parent
    z: 65
    visible: shown

    function register() {
        if (!timelineView)
            return
        if (shown)
            timelineView.activeEffectStrip = strip
        else if (timelineView.activeEffectStrip === strip)
            timelineView.activeEffectStrip = null
    }

    // The point of `item` lies on the bar or within 3 px beside it.
    function containsSelectionAt(item, x, y) {
        var bar = shown && barMaker.count > 0 ? barMaker.itemAt(0) : null
        if (!bar)
            return false
        var point = bar.mapFromItem(item, x, y)
        return Effects.nearBar(point.x, point.y, bar.width, bar.height)
    }

    function rebind() {
        liveStart = Qt.binding(function() { return strip.effect ? strip.effect.start : 0 })
        liveEnd = Qt.binding(function() { return strip.effect ? strip.effect.end : 0 })
    }

    onShownChanged: register()
    Component.onCompleted: register()
    Component.onDestruction: {
        if (timelineView && timelineView.activeEffectStrip === strip)
            timelineView.activeEffectStrip = null
    }

    // The bar exists only while it shows: a repeater of at most one, bound to this file.
    Repeater {
        id: barMaker
        model: strip.shown ? 1 : 0

        Rectangle {
            id: bar

            objectName: "effectStripBar-" + strip.clipData.id
            x: strip.liveStart / 1000 * strip.timeScale
            y: Effects.barY(strip.height)
            width: Effects.barWidth(strip.liveStart, strip.liveEnd, strip.timeScale)
            height: 22
            radius: 5
            color: Tone.color("#554f4870")
            border.color: Tone.color("#9587bf")

            Text {
                anchors.centerIn: parent
                width: Math.max(0, bar.width - 18)
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: strip.effect ? strip.effect.name || "" : ""
                color: Tone.color("#d5cdef")
                font.pixelSize: Tone.px(10)
            }

            Repeater {
                model: [true, false]

                Rectangle {
                    id: grip

                    required property bool modelData
                    readonly property bool leftGrip: modelData
                    property real origin: 0
                    property real first: 0
                    property real last: 0
                    property bool gesturing: false

                    objectName: (leftGrip ? "effectTrimLeft-" : "effectTrimRight-") + strip.clipData.id
                    width: Effects.gripWidth(bar.width)
                    height: bar.height
                    x: leftGrip ? 0 : bar.width - width
                    radius: 3
                    color: Tone.color("#ab9cdf")

                    function finish() {
                        if (!gesturing)
                            return
                        gesturing = false
                        strip.adjusting = false
                        strip.rebind()
                        Program.editor.endClipTransform()
                    }

                    MouseArea {
                        anchors.fill: parent
                        anchors.leftMargin: grip.leftGrip ? -3 : 0
                        anchors.rightMargin: grip.leftGrip ? 0 : -3
                        preventStealing: true
                        cursorShape: Qt.SizeHorCursor
                        enabled: !strip.locked

                        onPressed: mouse => {
                            grip.origin = mapToItem(strip, mouse.x, mouse.y).x
                            grip.first = strip.liveStart
                            grip.last = strip.liveEnd
                            grip.gesturing = true
                            strip.adjusting = true
                            Program.editor.beginClipTransform()
                        }
                        onPositionChanged: mouse => {
                            if (!pressed || !strip.effect)
                                return
                            var delta = (mapToItem(strip, mouse.x, mouse.y).x - grip.origin) / strip.timeScale * 1000
                            var frame = Effects.frameMs(Program.editor.frameRate)
                            if (grip.leftGrip)
                                strip.liveStart = Effects.draggedStart(grip.first, grip.last, delta, frame)
                            else
                                strip.liveEnd = Effects.draggedEnd(grip.first, grip.last, delta, frame, strip.clipData.length)
                            Program.editor.editClipEffect(strip.clipData.id, strip.effect.id, strip.liveStart, strip.liveEnd)
                        }
                        onReleased: grip.finish()
                        onCanceled: grip.finish()
                    }
                }
            }
        }
    }
}
