import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Timeline/TimelineIcons.js" as Icons

// Track headers, their icons and the row overlays: what each kind of lane shows and names, and
// which controller call each press makes.
Item {
    id: root
    width: 600
    height: 300

    Component {
        id: headerComponent
        TrackHeader {
            width: 152
            height: 60
        }
    }

    Component {
        id: overlayComponent
        TrackStateOverlay {
            width: 300
            height: 60
        }
    }

    // Records every call made on it, as "name(arg, ...)" with numbers rounded to 3 places.
    QtObject {
        id: recorder

        property var log: []
        property var strokeStyle
        property var fillStyle
        property real lineWidth
        property string lineCap
        property string lineJoin
        property string font
        property string textAlign

        function add(name, args) {
            var parts = Array.prototype.slice.call(args).map(function(value) {
                return typeof value === "number" ? String(Math.round(value * 1000) / 1000) : String(value)
            })
            log.push(name + "(" + parts.join(",") + ")")
        }
        function reset() { log = []; add("reset", arguments) }
        function beginPath() { add("beginPath", arguments) }
        function closePath() { add("closePath", arguments) }
        function moveTo(x, y) { add("moveTo", arguments) }
        function lineTo(x, y) { add("lineTo", arguments) }
        function arc(x, y, r, from, to, anticlockwise) { add("arc", arguments) }
        function ellipse(x, y, w, h) { add("ellipse", arguments) }
        function quadraticCurveTo(cx, cy, x, y) { add("quadraticCurveTo", arguments) }
        function strokeRect(x, y, w, h) { add("strokeRect", arguments) }
        function stroke() { add("stroke", arguments) }
        function fill() { add("fill", arguments) }
        function fillText(text, x, y) { add("fillText:" + font + ":" + textAlign, arguments) }
        function save() { add("save", arguments) }
        function restore() { add("restore", arguments) }
        function translate(x, y) { add("translate", arguments) }
        function scale(x, y) { add("scale", arguments) }
        function rotate(angle) { add("rotate", arguments) }
    }

    TestCase {
        name: "TrackHeaders"
        when: windowShown

        property var header: null

        readonly property var textRows: [
            { text: true, lane: -100, textLane: 0, type: "text", graphic: false, occupied: true },
            { text: true, lane: -101, textLane: 1, type: "graphic", graphic: true, occupied: true }
        ]
        readonly property var trackRows: [
            { audio: false, lane: 0, type: "video", occupied: true },
            { audio: false, lane: 3, type: "filter", occupied: true },
            { audio: false, lane: 4, type: "adjustment", occupied: true },
            { audio: true, lane: 2, type: "audio", occupied: true }
        ]
        readonly property var plainState: ({ locked: false, visible: true, muted: false, solo: false, audible: true })

        function init() {
            editor.reset()
            editor.textTrackRows = textRows
            editor.timelineTracks = trackRows
            editor.mainTrack = { kind: "video", lane: 0 }
        }

        function cleanup() {
            if (header) {
                header.destroy()
                header = null
            }
        }

        function makeHeader(properties) {
            var values = Object.assign({ audioTrack: false, trackState: plainState }, properties)
            header = headerComponent.createObject(root, values)
            verify(header !== null)
            // Away from the header, so that no button starts hovered.
            mouseMove(root, root.width - 1, root.height - 1)
            waitForRendering(header)
            return header
        }

        function named(name) {
            return Find.child(header, name)
        }

        function paint(kind, active) {
            Icons.paintTrackIcon(recorder, kind, active, "#123456")
            return recorder.log.join(" ")
        }

        function paintTool(name) {
            Icons.paintToolIcon(recorder, name, "#123456")
            return recorder.log.join(" ")
        }

        // Kind, accessible name and the four cells' object names (a spacer's marked so) by lane.
        function test_kindsNamesAndSpacers_data() {
            return [
                { tag: "video lane 0", audioTrack: false, textTrack: false, lane: 0, kind: "video", icon: "video",
                  typeName: "videoTrackType", accessible: "视频主轨道",
                  cells: ["videoTrack-locked", "videoTrack-visible", "videoTrack-muted", "videoTrack-solo"] },
                { tag: "audio lane 2", audioTrack: true, textTrack: false, lane: 2, kind: "audio", icon: "audio",
                  typeName: "audioTrackType", accessible: "音频轨道",
                  cells: ["audioTrack-locked-2", "audioTrackSpacer-visible-2", "audioTrack-muted-2", "audioTrack-solo-2"] },
                { tag: "filter lane 3", audioTrack: false, textTrack: false, lane: 3, kind: "filter", icon: "filter",
                  typeName: "videoTrackType", accessible: "滤镜轨道",
                  cells: ["videoTrack-locked-3", "videoTrack-visible-3", "videoTrackSpacer-muted-3",
                          "videoTrackSpacer-solo-3"] },
                { tag: "adjustment lane 4", audioTrack: false, textTrack: false, lane: 4, kind: "adjustment",
                  icon: "adjustment", typeName: "videoTrackType", accessible: "调整轨道",
                  cells: ["videoTrack-locked-4", "videoTrack-visible-4", "videoTrackSpacer-muted-4",
                          "videoTrackSpacer-solo-4"] },
                { tag: "text lane 0", audioTrack: false, textTrack: true, lane: -100, kind: "text", icon: "text",
                  typeName: "textTrackType", accessible: "文字轨道",
                  cells: ["textTrack-locked--100", "textTrack-visible--100", "textTrackSpacer-muted--100",
                          "textTrackSpacer-solo--100"] },
                { tag: "graphic text lane 1", audioTrack: false, textTrack: true, lane: -101, kind: "text",
                  icon: "graphic", typeName: "textTrackType", accessible: "图形轨道",
                  cells: ["textTrack-locked--101", "textTrack-visible--101", "textTrackSpacer-muted--101",
                          "textTrackSpacer-solo--101"] },
                { tag: "video lane 5, not main", audioTrack: false, textTrack: false, lane: 5, kind: "video",
                  icon: "video", typeName: "videoTrackType", accessible: "视频轨道，点击设置为主轨道",
                  cells: ["videoTrack-locked-5", "videoTrack-visible-5", "videoTrack-muted-5", "videoTrack-solo-5"] }
            ]
        }

        function test_kindsNamesAndSpacers(data) {
            makeHeader({ audioTrack: data.audioTrack, textTrack: data.textTrack, lane: data.lane })
            compare(header.trackKind, data.kind)
            var icon = named(data.typeName)
            verify(icon !== null)
            compare(icon.kind, data.icon)
            compare(icon.Accessible.name, data.accessible)
            verify(named("setPrimaryTrack-" + data.kind + "-" + data.lane) !== null)
            for (var i = 0; i < data.cells.length; ++i) {
                var button = named(data.cells[i])
                verify(button !== null, data.cells[i])
                var spacer = data.cells[i].indexOf("Spacer") >= 0
                compare(button.visible, !spacer, data.cells[i])
                compare(button.enabled, !spacer, data.cells[i])
                // A spacer keeps its place: the next cell starts 30 px on.
                compare(button.parent.x, 24 + 30 * i, data.cells[i])
            }
        }

        function test_mainTrackLook_data() {
            return [
                { tag: "main video lane", audioTrack: false, textTrack: false, lane: 0, main: { kind: "video", lane: 0 },
                  tint: "#ffffff", outline: true },
                { tag: "other video lane", audioTrack: false, textTrack: false, lane: 5, main: { kind: "video", lane: 0 },
                  tint: "#9bcdb8", outline: false },
                { tag: "audio main track keeps its tint", audioTrack: true, textTrack: false, lane: 2,
                  main: { kind: "audio", lane: 2 }, tint: "#c3a8e8", outline: true },
                { tag: "text main track by text lane index", audioTrack: false, textTrack: true, lane: -102,
                  main: { kind: "text", lane: 2 }, tint: "#ffffff", outline: true },
                { tag: "video kind does not mark a filter lane", audioTrack: false, textTrack: false, lane: 3,
                  main: { kind: "video", lane: 3 }, tint: "#9bcdb8", outline: false }
            ]
        }

        function test_mainTrackLook(data) {
            editor.mainTrack = data.main
            makeHeader({ audioTrack: data.audioTrack, textTrack: data.textTrack, lane: data.lane })
            var icon = named(header.namePrefix + "TrackType")
            compare(String(icon.tint), data.tint)
            compare(named("primaryTrackOutline-" + data.lane).visible, data.outline)
            compare(header.primary, data.outline)
        }

        // Toggled looks, icons and tooltips of the cells from the lane's flags.
        function test_toggledLooks_data() {
            return [
                { tag: "hidden video lane", audioTrack: false, state: { locked: false, visible: false, muted: false, solo: false },
                  cell: "videoTrack-visible-1", toggled: true, active: false, enabled: true, tip: "显示轨道" },
                { tag: "hidden lane disables mute", audioTrack: false, state: { locked: false, visible: false, muted: false, solo: false },
                  cell: "videoTrack-muted-1", toggled: false, active: true, enabled: false, tip: "静音轨道（隐藏时不可用）" },
                { tag: "hidden lane disables solo", audioTrack: false, state: { locked: false, visible: false, muted: false, solo: true },
                  cell: "videoTrack-solo-1", toggled: true, active: true, enabled: false, tip: "取消独奏（隐藏时不可用）" },
                { tag: "shown video lane", audioTrack: false, state: plainState,
                  cell: "videoTrack-visible-1", toggled: false, active: true, enabled: true, tip: "隐藏轨道" },
                { tag: "muted lane", audioTrack: false, state: { locked: false, visible: true, muted: true, solo: false },
                  cell: "videoTrack-muted-1", toggled: true, active: false, enabled: true, tip: "取消静音" },
                { tag: "locked lane", audioTrack: false, state: { locked: true, visible: true, muted: false, solo: false },
                  cell: "videoTrack-locked-1", toggled: true, active: true, enabled: true, tip: "解锁轨道" },
                { tag: "missing flags count as off", audioTrack: true, state: {},
                  cell: "audioTrack-locked-1", toggled: false, active: false, enabled: true, tip: "锁定轨道" },
                { tag: "audio lane mutes without visibility", audioTrack: true, state: { locked: false, muted: true, solo: false },
                  cell: "audioTrack-muted-1", toggled: true, active: false, enabled: true, tip: "取消静音" }
            ]
        }

        function test_toggledLooks(data) {
            makeHeader({ audioTrack: data.audioTrack, lane: 1, trackState: data.state })
            var button = named(data.cell)
            verify(button !== null)
            compare(button.enabled, data.enabled)
            var icon = button.contentItem
            compare(icon.width, 20, "the drawing's whole box")
            compare(icon.height, 20)
            compare(icon.kind, data.cell.split("-")[1])
            compare(icon.active, data.active)
            var tint = !data.enabled ? "#5c6772" : data.toggled ? "#a1f1c9" : "#a6b2c0"
            compare(String(icon.tint), tint)
            compare(String(button.background.color), data.toggled ? String(Tone.color("#34594a")) : "#00000000")
            compare(button.parent.ToolTip.text, data.tip)
            compare(button.Accessible.name, data.tip.replace("（隐藏时不可用）", ""))
        }

        function test_tooltipShowsOverADisabledButton() {
            makeHeader({ lane: 1, trackState: { locked: false, visible: false, muted: false, solo: false } })
            var button = named("videoTrack-muted-1")
            verify(!button.enabled)
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function() { return button.parent.ToolTip.visible })
            mouseMove(root, 590, 290)
            tryVerify(function() { return !button.parent.ToolTip.visible })
        }

        function test_cellClicksAskTheController_data() {
            return [
                { tag: "video lock", audioTrack: false, textTrack: false, lane: 0, cell: "videoTrack-locked",
                  call: "toggleTrackControl", args: [false, "locked", 0] },
                { tag: "video visibility", audioTrack: false, textTrack: false, lane: 3, cell: "videoTrack-visible-3",
                  call: "toggleTrackControl", args: [false, "visible", 3] },
                { tag: "video mute", audioTrack: false, textTrack: false, lane: 0, cell: "videoTrack-muted",
                  call: "toggleTrackControl", args: [false, "muted", 0] },
                { tag: "audio solo", audioTrack: true, textTrack: false, lane: 2, cell: "audioTrack-solo-2",
                  call: "toggleTrackControl", args: [true, "solo", 2] },
                { tag: "audio mute", audioTrack: true, textTrack: false, lane: 2, cell: "audioTrack-muted-2",
                  call: "toggleTrackControl", args: [true, "muted", 2] },
                { tag: "text lock", audioTrack: false, textTrack: true, lane: -100, cell: "textTrack-locked--100",
                  call: "toggleTextTrack", args: [0, "locked"] },
                { tag: "text visibility", audioTrack: false, textTrack: true, lane: -101, cell: "textTrack-visible--101",
                  call: "toggleTextTrack", args: [1, "visible"] }
            ]
        }

        function test_cellClicksAskTheController(data) {
            makeHeader({ audioTrack: data.audioTrack, textTrack: data.textTrack, lane: data.lane })
            var button = named(data.cell)
            var active = button.contentItem.active
            mouseClick(button)
            compare(editor.calls.map(function(call) { return call.name }), [data.call])
            compare(editor.calls[0].args, data.args)
            // The look waits for the controller's answer, which this one refuses.
            compare(button.contentItem.active, active)
        }

        function test_iconClickSetsTheMainTrack_data() {
            return [
                { tag: "video lane", audioTrack: false, textTrack: false, lane: 5, name: "setPrimaryTrack-video-5",
                  args: ["video", 5] },
                { tag: "audio lane", audioTrack: true, textTrack: false, lane: 2, name: "setPrimaryTrack-audio-2",
                  args: ["audio", 2] },
                { tag: "text lane passes its index", audioTrack: false, textTrack: true, lane: -102,
                  name: "setPrimaryTrack-text--102", args: ["text", 2] },
                { tag: "graphic text lane is a text lane", audioTrack: false, textTrack: true, lane: -101,
                  name: "setPrimaryTrack-text--101", args: ["text", 1] },
                { tag: "filter lane", audioTrack: false, textTrack: false, lane: 3, name: "setPrimaryTrack-filter-3",
                  args: ["filter", 3] }
            ]
        }

        function test_iconClickSetsTheMainTrack(data) {
            makeHeader({ audioTrack: data.audioTrack, textTrack: data.textTrack, lane: data.lane })
            var area = named(data.name)
            verify(area !== null)
            compare(area.cursorShape, Qt.PointingHandCursor)
            mouseClick(area)
            compare(editor.callsOf("setMainTrack").length, 1)
            compare(editor.callsOf("setMainTrack")[0].args, data.args)
        }

        function test_iconTooltip() {
            makeHeader({ lane: 5 })
            var area = named("setPrimaryTrack-video-5")
            compare(area.ToolTip.text, "点击设置为主轨道")
            compare(area.ToolTip.delay, 300)
            editor.mainTrack = { kind: "video", lane: 5 }
            compare(area.ToolTip.text, "主轨道")
        }

        function test_unoccupiedHeaderShowsNothing() {
            makeHeader({ lane: 5, occupied: false })
            compare(header.children[0].color.a, 0)
            verify(!named("videoTrackType").parent.parent.visible)
            var area = named("setPrimaryTrack-video-5")
            verify(!area.enabled)
            mouseClick(header, 15, header.height / 2)
            compare(editor.calls.length, 0)
        }

        function test_textLaneMenu_data() {
            return [
                { tag: "unlocked lane", locked: false },
                { tag: "locked lane", locked: true }
            ]
        }

        function test_textLaneMenu(data) {
            makeHeader({ textTrack: true, lane: -101, trackState: { locked: data.locked, visible: true } })
            mouseClick(header, 120, header.height / 2, Qt.RightButton)
            var menu = named("textTrackMenu--101")
            tryVerify(function() { return menu.opened })
            var item = menu.itemAt(0)
            compare(item.text, "删除文字轨道")
            compare(item.enabled, !data.locked)
            if (!data.locked) {
                item.triggered()
                compare(editor.callsOf("removeTextTrack").length, 1)
                compare(editor.callsOf("removeTextTrack")[0].args, [1])
            }
            menu.close()
            tryVerify(function() { return !menu.visible })
        }

        function test_otherHeadersTakeNoRightClick() {
            makeHeader({ lane: 1 })
            var area = named("textTrackMenuArea-1")
            verify(!area.enabled)
            mouseClick(header, 120, header.height / 2, Qt.RightButton)
            wait(0)
            verify(!named("textTrackMenu-1").visible)
        }

        // Each kind is drawn from a cleared canvas in the tint, with its own figure.
        function test_trackIconDrawings_data() {
            return [
                { tag: "video", kind: "video", active: true, has: ["strokeRect(2,5,11,10)", "moveTo(13,8)"] },
                { tag: "audio", kind: "audio", active: true, has: ["ellipse(2,12,6,5)", "ellipse(11,10,6,5)", "fill()"] },
                { tag: "code animation", kind: "codeAnimation", active: true, has: ["fillText:bold 12px monospace:start(</>,1,14)"] },
                { tag: "filter", kind: "filter", active: true, has: ["moveTo(3,4)", "lineTo(8,10) closePath() stroke()"] },
                { tag: "adjustment", kind: "adjustment", active: true, has: ["moveTo(2,10) lineTo(11,10)", "moveTo(13,8) lineTo(13,12)", "moveTo(7,14) lineTo(7,18)"] },
                { tag: "graphic", kind: "graphic", active: true, has: ["moveTo(10,2) lineTo(18,10) lineTo(10,18) lineTo(2,10) closePath()"] },
                { tag: "text", kind: "text", active: true, has: ["moveTo(10,4) lineTo(10,17)"] },
                { tag: "padlock closed", kind: "locked", active: true, has: ["arc(10,8,4,3.142,0,false)"], not: ["arc(13,8"] },
                { tag: "padlock open", kind: "locked", active: false, has: ["arc(13,8,4,3.142,-1.571,false)"], not: ["arc(10,8"] },
                { tag: "eye", kind: "visible", active: true, has: ["quadraticCurveTo(10,-1,19,10)", "arc(10,10,3,0,6.283,false)"],
                  not: ["moveTo(3,18)"] },
                { tag: "struck eye", kind: "visible", active: false, has: ["moveTo(3,18) lineTo(17,2)"] },
                { tag: "sounding speaker", kind: "muted", active: true, has: ["arc(10,10,6,-0.8,0.8,false)", "arc(10,10,9,-0.7,0.7,false)"],
                  not: ["moveTo(13,6)", "fill()"] },
                { tag: "silenced speaker: solid under a large cross", kind: "muted", active: false,
                  has: ["lineTo(2,13) closePath() fill()", "moveTo(13,6) lineTo(19,14)", "moveTo(19,6) lineTo(13,14)"],
                  not: ["arc(10,10,6"] },
                { tag: "solo", kind: "solo", active: true, has: ["fillText:bold 16px sans-serif:center(S,10,16)"] }
            ]
        }

        function test_trackIconDrawings(data) {
            var drawing = paint(data.kind, data.active)
            compare(recorder.log[0], "reset()")
            compare(String(recorder.strokeStyle), "#123456")
            compare(String(recorder.fillStyle), "#123456")
            compare(recorder.lineWidth, 1.5)
            compare(recorder.lineCap, "round")
            compare(recorder.lineJoin, "round")
            for (var i = 0; i < data.has.length; ++i)
                verify(drawing.indexOf(data.has[i]) >= 0, data.has[i] + " in " + drawing)
            var absent = data.not || []
            for (var j = 0; j < absent.length; ++j)
                verify(drawing.indexOf(absent[j]) < 0, absent[j] + " not in " + drawing)
        }

        // Every named tool icon draws; a mirrored pair draws its twin flipped; an unknown one nothing.
        function test_toolIconDrawings_data() {
            var names = ["add", "select", "left", "right", "split", "undo", "redo", "trimLeft", "trimRight", "delete",
                         "marker", "freeze", "reverse", "mirror", "rotate", "record", "mainMagnet", "autoSnap",
                         "linkage", "previewAxis"]
            return names.map(function(name) { return { tag: name, name: name } })
        }

        function test_toolIconDrawings(data) {
            var drawing = paintTool(data.name)
            compare(recorder.log[0], "reset()")
            compare(String(recorder.strokeStyle), "#123456")
            verify(drawing.indexOf("stroke()") >= 0 || drawing.indexOf("fill()") >= 0 || drawing.indexOf("strokeRect") >= 0)
        }

        function test_toolIconVariants() {
            var undo = paintTool("undo")
            var redo = paintTool("redo")
            verify(redo.indexOf("translate(20,0) scale(-1,1)") >= 0)
            verify(redo.indexOf(undo.replace("reset() ", "")) >= 0)
            var trimLeft = paintTool("trimLeft")
            var trimRight = paintTool("trimRight")
            verify(trimRight.indexOf("translate(20,0) scale(-1,1) " + trimLeft.replace("reset() ", "")) >= 0)
            var select = paintTool("select")
            compare(paintTool("left"), select + " beginPath() moveTo(1,3) lineTo(1,17) stroke()")
            compare(paintTool("right"), select + " beginPath() moveTo(18,3) lineTo(18,17) stroke()")
            var freeze = paintTool("freeze")
            verify(freeze.indexOf("rotate(0)") >= 0 && freeze.indexOf("rotate(1.047)") >= 0 && freeze.indexOf("rotate(2.094)") >= 0)
            verify(paintTool("reverse").indexOf("closePath() fill()") >= 0)
            compare(paintTool("nothing"), "reset()")
        }

        function test_overlayVeilAndHatching_data() {
            return [
                { tag: "plain row", locked: false, hidden: false, shown: false },
                { tag: "hidden row", locked: false, hidden: true, shown: true },
                { tag: "locked row", locked: true, hidden: false, shown: true },
                { tag: "locked and hidden row", locked: true, hidden: true, shown: true }
            ]
        }

        function test_overlayVeilAndHatching(data) {
            var overlay = overlayComponent.createObject(root, { objectName: "overlay", locked: data.locked, hidden: data.hidden })
            compare(overlay.visible, data.shown)
            compare(Find.child(overlay, "overlayVeil").visible, data.hidden)
            compare(Find.child(overlay, "overlayVeil").opacity, 0.48)
            compare(Find.child(overlay, "overlayHatching").visible, data.locked)
            overlay.destroy()
        }
    }
}
