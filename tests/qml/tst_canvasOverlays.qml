import QtQuick
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The matte editor, the beauty overlay and the code-animation overlay with the fake `editor`:
// every stroke and drag is one begin and one end, the throttled drags still send their last
// value, and presses that only select draw nothing. Then their places in the editor window.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: matteComponent
        MatteEditor {
            width: 400
            height: 300
            page: "cutout"
            tool: "brush"
            values: ({})
            shape: null
            sourceWidth: 400
            sourceHeight: 300
        }
    }

    Component {
        id: beautyComponent
        BeautyOverlay {
            width: 400
            height: 200
        }
    }

    Component {
        id: codeComponent
        CodeAnimationOverlay {
            width: 960
            height: 540
            studio: editor.codeAnimations
        }
    }

    Component {
        id: editorWindowComponent
        EditorWindow {}
    }

    SignalSpy {
        id: finishedSpy
        signalName: "drawingFinished"
    }

    TestCase {
        name: "CanvasOverlays"
        when: windowShown

        property var made: null
        property var window: null

        function init() {
            editor.reset()
            editor.projectName = "片子"
            finishedSpy.clear()
        }

        function cleanup() {
            if (made) {
                made.destroy()
                made = null
            }
            if (window) {
                editor.editing = false
                window.destroy()
                window = null
            }
            wait(0)
        }

        function make(component, properties) {
            made = component.createObject(root, properties || {})
            verify(made !== null)
            waitForRendering(made)
            return made
        }

        function names(prefixes) {
            return editor.calls.map(function(call) { return call.name }).filter(function(name) {
                return prefixes.indexOf(name) >= 0
            })
        }

        function gestureCalls() {
            return names(["beginClipTransform", "setClipTransform", "moveMaskPoint", "appendMatteStroke", "endClipTransform"])
        }

        function test_brushStrokeIsOneGesture() {
            var matte = make(matteComponent)
            var area = Find.child(matte, "matteStrokeArea")
            mousePress(area, 20, 150)
            for (var i = 1; i <= 20; ++i)
                mouseMove(area, 20 + i * 5, 150)
            mouseRelease(area, 120, 150)
            compare(gestureCalls(), ["beginClipTransform", "appendMatteStroke", "endClipTransform"])
            var stroke = editor.callsOf("appendMatteStroke")[0].args
            compare(stroke[0], "cutout")
            compare(stroke[1], "brush")
            compare(stroke[2].length, 21)
            compare(stroke[3], 12)
            compare(stroke[4], false)
        }

        // A long stroke goes in chunks that continue one stroke, all inside one gesture.
        function test_longBrushStrokeStreamsItsChunks() {
            var matte = make(matteComponent)
            var area = Find.child(matte, "matteStrokeArea")
            mousePress(area, 0, 10)
            for (var i = 1; i < 250; ++i)
                mouseMove(area, i % 200 * 2, 10 + Math.floor(i / 200) * 20)
            mouseRelease(area, 98, 30)
            compare(gestureCalls()[0], "beginClipTransform")
            compare(gestureCalls()[gestureCalls().length - 1], "endClipTransform")
            var strokes = editor.callsOf("appendMatteStroke")
            compare(strokes.length, 2)
            compare(strokes[0].args[2].length, 192)
            compare(strokes[0].args[4], false)
            compare(strokes[1].args[4], true)
            compare(strokes[1].args[2][0], strokes[0].args[2][191])
        }

        // The guide shows the stroke being drawn: each kept point joins it, a chunk sent starts
        // it again from the chunk's last point, the release clears it, and an eraser shows none.
        function test_strokeGuideFollowsTheStroke() {
            var matte = make(matteComponent)
            var area = Find.child(matte, "matteStrokeArea")
            var guide = Find.child(matte, "matteStrokeGuide")
            verify(guide.visible)
            compare(guide.lineWidth, 12 * 300 / 100)
            mousePress(area, 0, 10)
            compare(guide.count, 1)
            mouseMove(area, 1, 10)
            compare(guide.count, 1)
            for (var i = 1; i < 192; ++i)
                mouseMove(area, i * 2, 10)
            compare(guide.count, 192)
            mouseMove(area, 386, 10)
            compare(editor.callsOf("appendMatteStroke").length, 1)
            compare(guide.count, 2)
            compare(matte.points.length, 2)
            mouseRelease(area, 386, 10)
            compare(guide.count, 0)

            matte.tool = "erase"
            verify(!guide.visible)
            matte.tool = "pen"
            compare(guide.lineWidth, 2)
        }

        function test_cutoutBoxMoveSendsTheLastPosition() {
            editor.answer("cutoutBounds", { x: 0.25, y: 0.25, width: 0.5, height: 0.5 })
            var matte = make(matteComponent, { page: "cutout", tool: "", values: { cutoutApplied: true, cutoutX: 5 } })
            var box = Find.child(matte, "cutoutObjectMove")
            mousePress(box, 100, 75)
            for (var i = 1; i <= 8; ++i)
                mouseMove(box, 100 + i * 5, 75 + i * 3)
            mouseRelease(box, 140, 99)
            var patches = editor.callsOf("setClipTransform")
            verify(patches.length >= 1 && patches.length <= 8)
            var last = patches[patches.length - 1].args[0]
            fuzzyCompare(last.cutoutX, 5 + 40 * 100 / 400, 1e-6)
            fuzzyCompare(last.cutoutY, 24 * 100 / 300, 1e-6)
            compare(editor.callsOf("beginClipTransform").length, 1)
            compare(editor.callsOf("endClipTransform").length, 1)
        }

        function test_smartStrokeIsSentAtRelease() {
            var matte = make(matteComponent, { tool: "smartBrush" })
            var area = Find.child(matte, "matteStrokeArea")
            mousePress(area, 0, 10)
            for (var i = 1; i < 250; ++i)
                mouseMove(area, i % 200 * 2, 10 + Math.floor(i / 200) * 20)
            compare(editor.callsOf("appendMatteStroke").length, 0)
            mouseRelease(area, 98, 30)
            var strokes = editor.callsOf("appendMatteStroke")
            compare(strokes.length, 1)
            compare(strokes[0].args[2].length, 250)
            compare(strokes[0].args[4], false)
        }

        // Strokes on the mask page are stored relative to the shape; on a mirrored clip the
        // host flips the editor, so the points are those of the unmirrored picture.
        function test_maskStrokeIsRelativeToTheShape() {
            var matte = make(matteComponent, { page: "mask", tool: "brush", shape: { id: "s1", type: "rect" },
                                               values: { "mask:s1:x": 10, "mask:s1:y": -10 } })
            var area = Find.child(matte, "matteStrokeArea")
            mousePress(area, 200, 150)
            mouseRelease(area, 200, 150)
            var stroke = editor.callsOf("appendMatteStroke")[0].args
            compare(stroke[0], "s1")
            fuzzyCompare(stroke[2][0][0], 0.4, 1e-9)
            fuzzyCompare(stroke[2][0][1], 0.6, 1e-9)
        }

        function test_quickHandleDragSendsItsLastPatchBeforeTheEnd() {
            var matte = make(matteComponent, { page: "mask", tool: "", shape: { id: "s1", type: "rect" }, values: {} })
            var handle = Find.child(matte, "maskHandle-move")
            verify(handle !== null)
            compare(Find.byPrefix(matte, "maskHandle-").length, 3)
            mousePress(handle, 6, 6)
            mouseMove(handle, 16, 6)
            mouseMove(handle, 46, 36)
            mouseRelease(handle, 46, 36)
            var calls = gestureCalls()
            compare(calls[0], "beginClipTransform")
            compare(calls[calls.length - 1], "endClipTransform")
            compare(calls.filter(function(name) { return name === "endClipTransform" }).length, 1)
            var patches = editor.callsOf("setClipTransform")
            verify(patches.length >= 1 && patches.length <= 2)
            var last = patches[patches.length - 1].args[0]
            fuzzyCompare(last["mask:s1:x"], 40 * 100 / 400, 1e-6)
            fuzzyCompare(last["mask:s1:y"], 30 * 100 / 300, 1e-6)
        }

        function test_penPointDragIsThrottledAndEndsOnce() {
            var matte = make(matteComponent, { page: "mask", tool: "", values: {},
                                               shape: { id: "p", type: "pen", points: [[0.25, 0.5], [0.75, 0.5]] } })
            var point = Find.child(matte, "maskPenPoint-1")
            fuzzyCompare(point.x + 5, 300, 1e-6)
            mousePress(point, 5, 5)
            for (var i = 1; i <= 5; ++i)
                mouseMove(point, 5 - i * 8, 5)
            mouseRelease(point, -35, 5)
            var moves = editor.callsOf("moveMaskPoint")
            verify(moves.length >= 1)
            var last = moves[moves.length - 1].args
            compare(last[0], "p")
            compare(last[1], 1)
            fuzzyCompare(last[2], 0.65, 1e-6)
            fuzzyCompare(last[3], 0.5, 1e-6)
            var calls = gestureCalls()
            compare(calls[0], "beginClipTransform")
            compare(calls[calls.length - 1], "endClipTransform")
        }

        function test_penDoubleClickAddsOnePointAndFinishes() {
            var matte = make(matteComponent, { page: "mask", tool: "pen", values: {},
                                               shape: { id: "p", type: "pen", points: [] } })
            finishedSpy.target = matte
            mouseDoubleClickSequence(Find.child(matte, "matteStrokeArea"), 100, 150)
            var strokes = editor.callsOf("appendMatteStroke")
            compare(strokes.length, 1)
            compare(strokes[0].args[1], "pen")
            fuzzyCompare(strokes[0].args[2][0][0], 0.25, 1e-9)
            compare(finishedSpy.count, 1)
            compare(editor.callsOf("beginClipTransform").length, 0)
        }

        function test_cutoutBoxEdgeTurnsUniformOff() {
            editor.answer("cutoutBounds", { x: 0.25, y: 0.25, width: 0.5, height: 0.5 })
            var matte = make(matteComponent, { page: "cutout", tool: "",
                                               values: { cutoutApplied: true, cutoutUniform: true, cutoutX: 0 } })
            var box = Find.child(matte, "cutoutObjectBox")
            verify(box.visible)
            compare(box.width, 200)
            var edge = Find.child(matte, "cutoutObjectHandle-5")
            mousePress(edge, 5, 5)
            mouseMove(edge, 25, 5)
            mouseRelease(edge, 25, 5)
            var patches = editor.callsOf("setClipTransform")
            var last = patches[patches.length - 1].args[0]
            fuzzyCompare(last.cutoutScaleX, 1.2, 1e-6)
            compare(last.cutoutUniform, false)
            compare(editor.callsOf("beginClipTransform").length, 1)
            compare(editor.callsOf("endClipTransform").length, 1)
        }

        function beautyTargets() {
            return [
                { id: "b1", kind: "bodies", bbox: [0.1, 0.1, 0.8, 0.8], selected: false,
                  regions: { outline: [[[0.1, 0.1], [0.9, 0.1], [0.9, 0.9], [0.1, 0.9]]] } },
                { id: "f1", kind: "faces", bbox: [0.4, 0.2, 0.2, 0.2], selected: true,
                  regions: { outline: [[[0.4, 0.2], [0.6, 0.2], [0.6, 0.4], [0.4, 0.4]]], eyes: [[[0.45, 0.25], [0.5, 0.25], [0.5, 0.3]]] } },
            ]
        }

        function test_beautyOutlinesAndSelection() {
            editor.beautyTargets = beautyTargets()
            var overlay = make(beautyComponent)
            var face = Find.child(overlay, "beautyTarget-faces-f1")
            var body = Find.child(overlay, "beautyTarget-bodies-b1")
            verify(face !== null && body !== null)
            compare(face.x, Math.floor(0.4 * 400) - 3)
            compare(face.width, Math.ceil(0.2 * 400) + 7)
            verify(face.z > body.z)
            var area = Find.child(overlay, "beautySelectionArea")
            mouseClick(area, 200, 60, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.callsOf("selectBeautyObject")[0].args, ["f1", true, "faces"])
            mouseClick(area, 60, 150)
            compare(editor.callsOf("selectBeautyObject")[1].args, ["b1", false, "bodies"])
            mouseClick(area, 5, 5)
            compare(editor.callsOf("clearBeautySelection").length, 1)
        }

        function test_pressOnTheOtherKindOnlySelects() {
            editor.beautyTargets = beautyTargets()
            var overlay = make(beautyComponent, { tool: "slim" })
            var area = Find.child(overlay, "beautyBrushArea")
            mousePress(area, 60, 150)
            mouseMove(area, 80, 150)
            mouseRelease(area, 80, 150)
            compare(editor.callsOf("selectBeautyObject")[0].args, ["b1", false, "bodies"])
            compare(editor.callsOf("beginBeautyStroke").length, 0)
            compare(editor.callsOf("appendBeautyStroke").length, 0)
            compare(editor.callsOf("endBeautyStroke").length, 0)
        }

        function test_ctrlPressOnASelectedTargetDeselectsAndDrawsNothing() {
            editor.beautyTargets = beautyTargets()
            var overlay = make(beautyComponent, { tool: "smooth" })
            var area = Find.child(overlay, "beautyBrushArea")
            mousePress(area, 200, 60, Qt.LeftButton, Qt.ControlModifier)
            mouseMove(area, 210, 60)
            mouseRelease(area, 210, 60, Qt.LeftButton, Qt.ControlModifier)
            compare(editor.beautyTargets[1].selected, false)
            compare(editor.callsOf("beginBeautyStroke").length, 0)
            compare(editor.callsOf("appendBeautyStroke").length, 0)
        }

        // A drag that ends within 16 ms of its press still sends its last sample, before the end.
        function test_quickBeautyStrokeSendsItsLastSample() {
            editor.beautyTargets = beautyTargets()
            var overlay = make(beautyComponent, { tool: "slim", brushSize: 40, strength: 80, protect: false })
            var area = Find.child(overlay, "beautyBrushArea")
            mousePress(area, 200, 60)
            mouseMove(area, 204, 60)
            mouseMove(area, 208, 60)
            mouseRelease(area, 208, 60)
            var order = names(["beginBeautyStroke", "appendBeautyStroke", "endBeautyStroke"])
            compare(order[0], "beginBeautyStroke")
            compare(order[order.length - 2], "appendBeautyStroke")
            compare(order[order.length - 1], "endBeautyStroke")
            compare(order.filter(function(name) { return name !== "appendBeautyStroke" }).length, 2)
            var samples = editor.callsOf("appendBeautyStroke")
            var sample = samples[samples.length - 1].args
            compare(sample[0], "slim")
            fuzzyCompare(sample[1], 0.5, 1e-6)
            fuzzyCompare(sample[2], 0.5, 1e-6)
            fuzzyCompare(sample[3], 8 / 80, 1e-6)
            fuzzyCompare(sample[4], 0, 1e-6)
            compare(sample.slice(5), [0.4, 0.8, false])
            verify(Find.child(overlay, "beautyBrushCursor").width >= 8)
        }

        function test_playbackStopsSelectionAndStrokes() {
            editor.beautyTargets = beautyTargets()
            editor.playing = true
            var overlay = make(beautyComponent)
            verify(!Find.child(overlay, "beautySelectionArea").enabled)
            overlay.tool = "smooth"
            verify(!Find.child(overlay, "beautyBrushArea").enabled)
        }

        function codeState() {
            editor.codeAnimations.state = {
                visualEditing: true, start: 0, duration: 5000, selected: "n1",
                nodes: [{ id: "n1", editable: true, rect: { x: 100, y: 100, width: 200, height: 100 },
                          computed: { left: "10px", top: "20px", width: "200px", height: "100px", position: "absolute" } },
                        { id: "n2", editable: false, rect: { x: 0, y: 0, width: 50, height: 50 }, computed: {} }]
            }
        }

        // The overlay shows the canvas at half size: a canvas pixel is half a screen pixel.
        function test_codeNodeMovesAfterFourPixels() {
            codeState()
            var overlay = make(codeComponent)
            var box = Find.child(overlay, "codeAnimationSelection")
            verify(box.visible)
            compare(box.x, 50)
            var area = Find.child(overlay, "codeAnimationPickArea")
            mousePress(area, 100, 100)
            mouseMove(area, 102, 101)
            var commands = editor.callsOf("codeAnimations.command")
            compare(commands.length, 1)
            compare(commands[0].args[0], { type: "pick", x: 200, y: 200 })
            mouseMove(area, 103, 101)
            mouseRelease(area, 103, 101)
            commands = editor.callsOf("codeAnimations.command")
            compare(commands.length, 3)
            compare(commands[1].args[0], { type: "preview", id: "n1",
                                            properties: { position: "absolute", left: "16px", top: "22px" } })
            compare(commands[2].args[0], { type: "patch", id: "n1",
                                            properties: { position: "absolute", left: "16px", top: "22px" } })
            compare(editor.callsOf("codeAnimations.finishEdit").length, 1)
        }

        function test_codeNodeTooSmallAMoveSendsNoPatch() {
            codeState()
            var area = Find.child(make(codeComponent), "codeAnimationPickArea")
            mousePress(area, 100, 100)
            mouseMove(area, 102, 101)
            mouseRelease(area, 102, 101)
            compare(editor.callsOf("codeAnimations.command").length, 1)
            compare(editor.callsOf("codeAnimations.finishEdit").length, 1)
        }

        function test_codeNodeResizeFromTheLeftGrowsTheWidth() {
            codeState()
            var overlay = make(codeComponent)
            var square = Find.child(overlay, "codeAnimationResize-0")
            mousePress(square, 4, 4)
            mouseMove(square, -6, 4)
            mouseRelease(square, -6, 4)
            var commands = editor.callsOf("codeAnimations.command")
            compare(commands[commands.length - 1].args[0], { type: "patch", id: "n1",
                                                             properties: { width: "220px", height: "100px" } })
        }

        function test_aNodeThatCannotBeEditedOnlyPicks() {
            codeState()
            var state = Object.assign({}, editor.codeAnimations.state)
            state.selected = "n2"
            editor.codeAnimations.state = state
            var overlay = make(codeComponent)
            verify(Find.child(overlay, "codeAnimationSelection").visible)
            compare(Find.byPrefix(overlay, "codeAnimationResize-").length, 0)
            var area = Find.child(overlay, "codeAnimationPickArea")
            mousePress(area, 10, 10)
            mouseMove(area, 40, 40)
            mouseRelease(area, 40, 40)
            compare(editor.callsOf("codeAnimations.command").length, 1)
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

        // The matte editor takes the place of the transform frame on the cut-out page.
        function test_matteEditorReplacesTheTransformFrame() {
            openWindow()
            editor.timelineDuration = 5000
            editor.previewReady = true
            editor.selectedClipIndices = [0]
            editor.selectionInfo = { count: 1, videoCount: 1, audioCount: 0, locked: false, transformSupported: true }
            editor.selectionBounds = { count: 1, visibleCount: 1, x: 0, y: 0, width: 1920, height: 1080 }
            editor.playerSelection = { index: 0, width: 1920, height: 1080,
                                       transform: { x: 0, y: 0, scaleX: 1, scaleY: 1, rotation: 0, mirror: true } }
            var matte = named("previewMatteEditor")
            verify(!matte.visible)
            verify(named("previewTransformGizmo").visible)
            editor.clipTransform = { cutoutEnabled: true }
            editor.inspectorPages = Pages.rows(Pages.video)
            window.inspector.openPage("picture")
            window.inspector.pictureTabIndex = 1
            compare(window.inspector.mattePage, "cutout")
            verify(matte.visible)
            verify(!named("previewTransformGizmo").visible)
            compare(matte.transform[0].xScale, -1)
            window.inspector.matteTool = "pen"
            matte.drawingFinished()
            compare(window.inspector.matteTool, "")
            editor.playing = true
            verify(!matte.visible)
        }

        function test_codeAnimationOverlayInTheWindow() {
            openWindow()
            editor.timelineDuration = 5000
            editor.selectionInfo = { count: 1, locked: false, codeAnimationOnly: true }
            codeState()
            var overlay = named("codeAnimationOverlay")
            verify(overlay.visible)
            editor.timelinePosition = 5000
            verify(!overlay.visible)
            editor.timelinePosition = 100
            window.exportPreviewCapturing = true
            verify(!overlay.visible)
        }
    }
}
