import QtQuick
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The editors over the player canvas in the editor window with the fake `editor`: the transform
// frame of the selected clip, the group frame, the deformation handles, the text layers' frames
// and vertices, the pen and the tracking target.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    TestCase {
        name: "CanvasEditors"
        when: windowShown

        property var window: null

        function init() {
            editor.reset()
            editor.projectName = "片子"
        }

        function cleanup() {
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
                wait(0)
            }
        }

        function openWindow() {
            window = editorWindowComponent.createObject(root, { width: 1360, height: 920 })
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            return window
        }

        function named(name) {
            return Find.child(window.contentItem, name) || Find.child(window.contentItem.parent, name)
        }

        // One clip selected and shown at half size in the middle of the canvas.
        function selectOneClip(extra) {
            editor.timelineDuration = 5000
            editor.previewReady = true
            editor.selectedClipIndices = [0]
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, locked: false, transformSupported: true }
            editor.selectionBounds = { count: 1, visibleCount: 1, x: 480, y: 270, width: 960, height: 540 }
            editor.playerSelection = Object.assign({ index: 0, width: 1920, height: 1080, uniform: false,
                                                     transform: { x: 0, y: 0, scaleX: 0.5, scaleY: 0.5, rotation: 0, mirror: false } },
                                                   extra || {})
        }

        function drag(item, fromX, fromY, toX, toY, modifiers) {
            mousePress(item, fromX, fromY, Qt.LeftButton, modifiers || Qt.NoModifier)
            for (var i = 1; i <= 4; ++i)
                mouseMove(item, fromX + (toX - fromX) * i / 4, fromY + (toY - fromY) * i / 4)
            mouseRelease(item, toX, toY, Qt.LeftButton, modifiers || Qt.NoModifier)
        }

        function test_theFrameFollowsTheSelectedClip() {
            openWindow()
            selectOneClip({ transform: { x: 192, y: 0, scaleX: 0.5, scaleY: 0.25, rotation: 30, mirror: false } })
            var canvas = named("previewCanvas")
            var center = named("selectedFrameCenter")
            fuzzyCompare(center.width, canvas.width / 2, 1e-3)
            fuzzyCompare(center.height, canvas.height / 4, 1e-3)
            fuzzyCompare(center.x + center.width / 2, canvas.width / 2 + 192 * canvas.factor, 1e-3)
            compare(center.rotation, 30)
            verify(named("previewTransformGizmo").visible)
            window.exportPreviewCapturing = true
            verify(!center.visible)
        }

        function test_transformFrameVisibility_data() {
            return [
                { tag: "shown for one selected clip", shown: true },
                { tag: "hidden while playing", set: function() { editor.playing = true } },
                { tag: "hidden while a clip edge is trimmed", set: function(w) { w.clipTrimming = true } },
                { tag: "hidden during an axis preview", set: function() { editor.axisPreviewActive = true } },
                { tag: "hidden on the beauty page", set: function(w) {
                    editor.inspectorPages = Pages.rows(Pages.video)
                    w.inspector.openPage("picture")
                    w.inspector.pictureTabIndex = 3
                } },
                { tag: "hidden with two clips selected", set: function() {
                    editor.selectedClipIndices = [0, 1]
                    editor.selectionBounds = { count: 2, visibleCount: 2, x: 0, y: 0, width: 1920, height: 1080 }
                } },
                { tag: "hidden while the corners are deformed", set: function() {
                    editor.deformationEditing = true
                    editor.clipTransform = { deformEnabled: true }
                } },
                { tag: "hidden for a layer without a transform", set: function() {
                    editor.selectionInfo = { count: 1, locked: false, transformSupported: false }
                } },
                { tag: "hidden for a clip not shown here", set: function() { editor.selectedClipIndices = [2] } },
                { tag: "hidden before the preview is ready", set: function() { editor.previewReady = false } },
            ]
        }

        function test_transformFrameVisibility(data) {
            openWindow()
            selectOneClip()
            if (data.set)
                data.set(window)
            compare(named("previewTransformGizmo").visible, data.shown === true)
        }

        function test_aLockedOrBusySelectionTakesNoDrag() {
            openWindow()
            selectOneClip()
            var gizmo = named("previewTransformGizmo")
            verify(gizmo.enabled)
            editor.selectionInfo = { count: 1, locked: true, transformSupported: true }
            verify(!gizmo.enabled)
            editor.selectionInfo = { count: 1, locked: false, transformSupported: true }
            editor.busy = true
            verify(!gizmo.enabled)
        }

        function test_altOrCtrlPressOnlySelects_data() {
            return [
                { tag: "Alt cycles", modifiers: Qt.AltModifier, cycle: true, additive: false },
                { tag: "Ctrl adds", modifiers: Qt.ControlModifier, cycle: false, additive: true },
            ]
        }

        function test_altOrCtrlPressOnlySelects(data) {
            openWindow()
            selectOneClip()
            var area = named("previewMoveArea")
            drag(area, area.width / 2, area.height / 2, area.width / 2 + 40, area.height / 2, data.modifiers)
            var picks = editor.callsOf("selectPlayerLayer")
            compare(picks.length, 1)
            compare(picks[0].args[2], data.cycle)
            compare(picks[0].args[3], data.additive)
            compare(editor.callsOf("beginClipTransform").length, 0)
            compare(editor.callsOf("setClipTransform").length, 0)
            compare(editor.callsOf("endClipTransform").length, 0)
        }

        // Each drag of the clip's frame or of a deformation handle is one gesture on the controller.
        function test_everyDragIsOneGesture_data() {
            return [
                { tag: "move", handle: "previewMoveArea", key: "x" },
                { tag: "corner", handle: "previewScaleHandle3", key: "scaleX" },
                { tag: "rotate", handle: "previewRotateHandle", key: "rotation" },
                { tag: "deformation corner", handle: "deformHandle-1", key: "deformTRX", deform: true },
                { tag: "deformation edge", handle: "deformHandle-6", key: "deformBLY", deform: true },
            ]
        }

        function test_everyDragIsOneGesture(data) {
            openWindow()
            selectOneClip()
            if (data.deform) {
                editor.deformationEditing = true
                editor.clipTransform = { deformEnabled: true }
            }
            var handle = named(data.handle)
            verify(handle.visible)
            drag(handle, handle.width / 2, handle.height / 2, handle.width / 2 + 30, handle.height / 2 + 20)
            compare(editor.callsOf("beginClipTransform").length, 1)
            compare(editor.callsOf("endClipTransform").length, 1)
            var updates = editor.callsOf("setClipTransform")
            verify(updates.length >= 1)
            verify(updates[updates.length - 1].args[0][data.key] !== undefined)
            var order = editor.calls.map(function(call) { return call.name }).filter(function(name) {
                return name === "beginClipTransform" || name === "setClipTransform" || name === "endClipTransform"
            })
            compare(order[0], "beginClipTransform")
            compare(order[order.length - 1], "endClipTransform")
        }

        // The move drag works in canvas pixels from the values at the press.
        function test_moveDragInCanvasPixels() {
            openWindow()
            selectOneClip({ transform: { x: 10, y: -5, scaleX: 0.5, scaleY: 0.5, rotation: 0, mirror: false } })
            var canvas = named("previewCanvas")
            var area = named("previewMoveArea")
            drag(area, 100, 100, 140, 80)
            var updates = editor.callsOf("setClipTransform")
            var last = updates[updates.length - 1].args[0]
            fuzzyCompare(last.x, 10 + 40 / canvas.factor, 1e-6)
            fuzzyCompare(last.y, -5 - 20 / canvas.factor, 1e-6)
        }

        // On a mirrored clip the handle shown at the right edge is the left edge's.
        function test_mirroredDeformationHandles() {
            openWindow()
            selectOneClip({ transform: { x: 0, y: 0, scaleX: 0.5, scaleY: 0.5, rotation: 0, mirror: true } })
            editor.deformationEditing = true
            editor.clipTransform = { deformEnabled: true }
            var canvas = named("previewCanvas")
            var frame = named("playerSelectionFrame")
            var left = named("deformHandle-7")
            var shown = left.mapToItem(frame, left.width / 2, left.height / 2)
            fuzzyCompare(shown.x, frame.width, 1e-3)
            // 20 screen pixels to the right, along the frame's unmirrored axis.
            drag(frame, shown.x, shown.y, shown.x + 20, shown.y)
            var updates = editor.callsOf("setClipTransform")
            var last = updates[updates.length - 1].args[0]
            // The left edge shown on the right moves left in the picture.
            compare(last.deformTLX, Math.round(-20 / (canvas.factor * 0.5)))
            compare(last.deformBLX, last.deformTLX)
            compare(last.deformTLY, 0)
        }

        function test_groupFrame() {
            openWindow()
            editor.timelineDuration = 5000
            editor.selectedClipIndices = [0, 1]
            editor.selectionInfo = { count: 2, videoCount: 2, audioCount: 0, locked: false }
            editor.selectionBounds = { count: 2, visibleCount: 1, x: 480, y: 270, width: 960, height: 540 }
            var canvas = named("previewCanvas")
            var group = named("selectionTransformGizmo")
            verify(group.visible)
            fuzzyCompare(group.width, 960 * canvas.factor, 1e-3)
            verify(!named("previewTransformGizmo").visible)
            editor.selectionBounds = { count: 2, visibleCount: 0, x: 480, y: 270, width: 960, height: 540 }
            verify(!group.visible)
            editor.selectionBounds = { count: 2, visibleCount: 1, x: 480, y: 270, width: 960, height: 540 }
            editor.selectionInfo = { count: 2, locked: false, hasFilter: true }
            verify(!group.visible)
        }

        function test_groupDragIsOneGestureAndFollowsThePointer() {
            openWindow()
            editor.timelineDuration = 5000
            editor.selectionInfo = { count: 2, videoCount: 2, audioCount: 0, locked: false }
            editor.selectionBounds = { count: 2, visibleCount: 2, x: 480, y: 270, width: 960, height: 540 }
            editor.answer("beginSelectionTransform", true)
            editor.answer("transformSelection", true)
            var canvas = named("previewCanvas")
            var group = named("selectionTransformGizmo")
            var startX = group.x
            var area = named("selectionGroupMove")
            // In the window's coordinates, since the box moves under the pointer.
            var content = window.contentItem
            var press = area.mapToItem(content, 50, 50)
            mousePress(content, press.x, press.y)
            mouseMove(content, press.x + 20, press.y)
            mouseMove(content, press.x + 40, press.y + 10)
            // The box follows the accepted values, not new bounds.
            fuzzyCompare(group.x, startX + 40, 1)
            mouseRelease(content, press.x + 40, press.y + 10)
            compare(editor.callsOf("beginSelectionTransform").length, 1)
            compare(editor.callsOf("endSelectionTransform").length, 1)
            var moves = editor.callsOf("transformSelection")
            verify(moves.length >= 1)
            var last = moves[moves.length - 1].args
            compare(last[0], 1)
            compare(last[1], 0)
            fuzzyCompare(last[2] * canvas.factor, 40, 1)
            fuzzyCompare(last[3] * canvas.factor, 10, 1)
            fuzzyCompare(group.x, startX, 1e-3)
        }

        function test_refusedGroupDragSendsNothing() {
            openWindow()
            editor.timelineDuration = 5000
            editor.selectionInfo = { count: 2, locked: false }
            editor.selectionBounds = { count: 2, visibleCount: 2, x: 480, y: 270, width: 960, height: 540 }
            drag(named("selectionGroupScale-3"), 5, 5, 40, 40)
            compare(editor.callsOf("beginSelectionTransform").length, 1)
            compare(editor.callsOf("transformSelection").length, 0)
            compare(editor.callsOf("endSelectionTransform").length, 0)
        }

        function test_ctrlPressOnTheGroupBoxPassesThrough() {
            openWindow()
            editor.timelineDuration = 5000
            editor.selectionInfo = { count: 2, locked: false }
            editor.selectionBounds = { count: 2, visibleCount: 2, x: 480, y: 270, width: 960, height: 540 }
            var area = named("selectionGroupMove")
            mouseClick(area, 60, 60, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.callsOf("beginSelectionTransform").length, 0)
            var picks = editor.callsOf("selectPlayerLayer")
            compare(picks.length, 1)
            compare(picks[0].args[3], true)
        }

        // The pen shows the canvas even on an empty timeline.
        function test_penOnAnEmptyTimeline() {
            openWindow()
            var canvas = named("previewCanvas")
            verify(!canvas.visible)
            editor.graphicDrawing = true
            verify(canvas.visible)
            var pen = named("graphicPenDrawing")
            verify(pen.visible)
            mouseClick(pen, canvas.width / 2, canvas.height / 4)
            var points = editor.callsOf("addGraphicDraftPoint")
            compare(points.length, 1)
            fuzzyCompare(points[0].args[0], 0.5, 0.01)
            fuzzyCompare(points[0].args[1], 0.25, 0.01)
            compare(points[0].args[2], false)
            mouseClick(pen, 10, 10, Qt.RightButton)
            compare(editor.callsOf("cancelGraphicDraft").length, 1)
            editor.graphicDrawing = false
            verify(!pen.visible)
        }

        function test_penClosesNearTheFirstPoint() {
            openWindow()
            editor.graphicDrawing = true
            var canvas = named("previewCanvas")
            var pen = named("graphicPenDrawing")
            editor.graphicDraft = [[0.5, 0.5], [0.7, 0.5], [0.7, 0.7]]
            editor.selectionChanged()
            mouseClick(pen, canvas.width / 2 + 5, canvas.height / 2)
            var points = editor.callsOf("addGraphicDraftPoint")
            compare(points[0].args[2], true)
        }

        function graphicLayer() {
            editor.timelineDuration = 5000
            editor.textFrames = { g1: { graphic: true, rasterWidth: 400, rasterHeight: 200, shapeWidth: 300, shapeHeight: 100, lane: 0,
                                        transform: { x: 0, y: 0, scaleX: 1, scaleY: 1, rotation: 0 },
                                        graphicData: { kind: "custom", points: [[0, 0], [1, 0], [0.5, 1]] } } }
            editor.renderedTextIds = ["g1"]
        }

        function test_pressSelectsATextLayerAndItsFrameShows() {
            openWindow()
            graphicLayer()
            var layer = named("previewText-g1")
            verify(layer !== null)
            verify(named("previewTextGizmo-g1") === null)
            mouseClick(named("previewTextSelect-g1"), 20, 20, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.callsOf("selectTextClip")[0].args, ["g1", true])
            editor.selectedTextIds = ["g1"]
            var gizmo = named("previewTextGizmo-g1")
            verify(gizmo !== null)
            compare(gizmo.textClipId, "g1")
            compare(gizmo.baseWidthPixels, 400)
            // A text gizmo's drag is live text updates closed by one finishing update.
            var area = Find.child(gizmo, "previewMoveArea")
            drag(area, 20, 20, 60, 20)
            var updates = editor.callsOf("updateTextClip")
            verify(updates.length >= 2)
            compare(updates[0].args[2], false)
            compare(updates[0].args[1].frameEdit, true)
            compare(updates[updates.length - 1].args[1], {})
            compare(updates[updates.length - 1].args[2], true)
            compare(editor.callsOf("beginClipTransform").length, 0)
        }

        function test_vertexHandlesOfACustomShape() {
            openWindow()
            graphicLayer()
            editor.selectedTextIds = ["g1"]
            compare(Find.byPrefix(named("previewText-g1"), "graphicVertex-").length, 0)
            editor.graphicEditing = true
            var layer = named("previewText-g1")
            var handles = Find.byPrefix(layer, "graphicVertex-")
            compare(handles.length, 3)
            var second = named("graphicVertex-1")
            // (1, 0) of a 300 × 100 box centred in the 400 × 200 raster.
            fuzzyCompare(second.x + 5, 350 / 400 * layer.width, 1e-3)
            fuzzyCompare(second.y + 5, 50 / 200 * layer.height, 1e-3)
            drag(second, 5, 5, 5, 5 + layer.height * 0.25)
            var moves = editor.callsOf("setGraphicPoint")
            verify(moves.length >= 2)
            compare(moves[0].args[0], 1)
            compare(moves[0].args[3], false)
            var last = moves[moves.length - 1].args
            compare(last[3], true)
            // A quarter of the layer down is half the box's height.
            fuzzyCompare(last[1], 1, 0.02)
            fuzzyCompare(last[2], 0.5, 0.02)
        }
    }
}
