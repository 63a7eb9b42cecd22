import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The cut-out, mask and beauty pages over the fake editor: which member each control calls
// with what, and what the pages show for the clip values they are given.
Item {
    id: root
    width: 420
    height: 1800

    Component {
        id: panelComponent

        InspectorPanel {
            width: 380
            height: 1780
        }
    }

    Item {
        id: elsewhere
    }

    TestCase {
        name: "InspectorMattePages"
        when: windowShown

        readonly property var video: ({ count: 1, videoCount: 1, audioCount: 0, textCount: 0, transformSupported: true,
                                        videoOnly: true })
        readonly property var twoVideos: ({ count: 2, videoCount: 2, audioCount: 0, textCount: 0, transformSupported: true,
                                            videoOnly: true, maskCompatible: true })

        function init() {
            editor.reset()
        }

        function makePanel(values, picture, info) {
            editor.inspectorPages = Pages.rows((info || video).count > 1 ? Pages.videos : Pages.video)
            editor.selectionInfo = info || video
            editor.selectedClipIndices = (info || video).count > 1 ? [0, 1] : [0]
            editor.clipTransform = values || {}
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            panel.pictureTabIndex = picture
            waitForRendering(panel)
            return panel
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function open(panel, groups) {
            for (var i = 0; i < groups.length; ++i)
                panel.setSectionOpen(groups[i], true)
            waitForRendering(panel)
        }

        function args(name) {
            return editor.callsOf(name).map(function(call) { return call.args })
        }

        function shapes(count) {
            var list = []
            for (var i = 1; i <= count; ++i)
                list.push({ id: "s" + i, type: "rect" })
            return list
        }

        // ---- Masks ----

        function test_shapeButtonsChangeTheCurrentShapeOrAddOne_data() {
            return [
                { tag: "a current shape changes its type", shapes: [{ id: "s1", type: "rect" }],
                  call: ["type", "s1", "circle"] },
                { tag: "no shape yet adds one", shapes: [], call: ["add", "", "circle"] }
            ]
        }

        function test_shapeButtonsChangeTheCurrentShapeOrAddOne(data) {
            var panel = makePanel({ maskEnabled: true, maskShapes: data.shapes }, 2)
            open(panel, ["mask"])
            var page = item(panel, "maskInspector")
            editor.answer("editMaskShape", "s9")
            mouseClick(item(page, "maskShape-circle"))
            compare(args("editMaskShape"), [data.call])
            compare(panel.maskId, "s9")
        }

        function test_theAdvancedRowAndWhatSeveralClipsAreNotOffered() {
            var panel = makePanel({ maskEnabled: true, maskShapes: [] }, 2)
            open(panel, ["mask"])
            var page = item(panel, "maskInspector")
            verify(Find.child(page, "maskShape-cutout") !== null)
            verify(Find.child(page, "maskShape-pen") !== null)
            mouseClick(item(page, "advancedShapes"))
            verify(panel.advancedShapes)
            verify(Find.child(page, "maskShape-linear") === null)
            verify(item(page, "maskShape-arch").visible)
            mouseClick(item(page, "basicShapes"))

            var several = makePanel({ maskEnabled: true, maskShapes: [] }, 1, twoVideos)
            open(several, ["mask"])
            var shared = item(several, "maskInspector")
            verify(Find.child(shared, "maskShape-circle") !== null)
            verify(Find.child(shared, "maskShape-cutout") === null, "no cut-out shape for several clips")
            verify(Find.child(shared, "maskShape-pen") === null, "no pen shape for several clips")
        }

        function test_chipsSelectAndTheirCornerButtonRemoves() {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: "rect" }, { id: "s2", type: "star" }] }, 2)
            open(panel, ["mask"])
            var page = item(panel, "maskInspector")
            var chip = item(page, "maskChip-s2")
            compare(chip.text, "星型")
            panel.matteTool = "brush"
            mouseClick(chip)
            compare(panel.maskId, "s2")
            compare(panel.matteTool, "")
            var remove = item(page, "maskChipRemove-s2")
            verify(!remove.visible)
            mouseMove(chip, chip.width / 2, chip.height / 2)
            tryVerify(function() { return remove.visible })
            editor.answer("editMaskShape", "")
            mouseClick(remove)
            compare(args("editMaskShape"), [["remove", "s2", ""]])
            compare(panel.maskId, "", "an empty answer is stored too, making the first shape current")
        }

        function test_addIsDisabledAtSixteenShapes() {
            var panel = makePanel({ maskEnabled: true, maskShapes: shapes(15) }, 2)
            open(panel, ["mask"])
            var add = item(item(panel, "maskInspector"), "addMaskShape")
            verify(add.enabled)
            mouseClick(add)
            compare(args("editMaskShape"), [["add", "s1", "rect"]])
            editor.clipTransform = { maskEnabled: true, maskShapes: shapes(16) }
            verify(!add.enabled)
        }

        function test_trackingInEachDirection_data() {
            return [{ tag: "both ways", direction: 0 }, { tag: "back to the start", direction: 1 },
                    { tag: "on to the end", direction: 2 }]
        }

        function test_trackingInEachDirection(data) {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: "circle" }] }, 2)
            open(panel, ["mask", "maskTracking"])
            var page = item(panel, "maskInspector")
            verify(item(page, "maskTrackingSection").visible)
            item(page, "trackingDirectionMenu").chosen(data.direction)
            compare(panel.trackingDirection, data.direction)
            compare(item(page, "trackingDirection").shown,
                    ["双向跟踪", "从时间轴向左跟踪", "从时间轴向右跟踪"][data.direction])
            mouseClick(item(page, "startMaskTracking"))
            compare(args("startMaskTracking"), [["s1", data.direction]])
        }

        function test_trackingIsOfferedOnlyForTrackableShapes_data() {
            return [{ tag: "circle", type: "circle", shown: true }, { tag: "mirror", type: "mirror", shown: false },
                    { tag: "text", type: "text", shown: false }, { tag: "cutout", type: "cutout", shown: false }]
        }

        function test_trackingIsOfferedOnlyForTrackableShapes(data) {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: data.type }] }, 2)
            compare(item(item(panel, "maskInspector"), "maskTrackingSection").visible, data.shown)
        }

        function test_theGradeMaskPageLeavesOutTrackingOutlineAndShadow() {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: "circle" }] }, 0)
            panel.openPage("grading")
            waitForRendering(panel)
            var colour = item(panel, "colorInspectorLoader").item
            verify(colour !== null)
            colour.page = 4
            verify(panel.gradingMaskPage)
            tryVerify(function() { return editor.gradingMask })
            var page = item(panel, "maskInspector")
            verify(item(page, "maskSection").visible)
            verify(!item(page, "maskTrackingSection").visible)
            verify(!item(page, "maskOutlineSection").visible)
            verify(!item(page, "maskShadowSection").visible)
        }

        function test_parameterRowsFollowTheShapeType_data() {
            return [
                { tag: "rect", type: "rect", shown: ["effectNumber-mask:s1:x", "effectNumber-mask:s1:size",
                                                      "maskFeather", "effectNumber-mask:s1:radius"],
                  hidden: ["maskExpand", "maskClearDrawing", "maskText"] },
                { tag: "linear has no size", type: "linear", shown: ["effectNumber-mask:s1:angle"],
                  hidden: ["effectNumber-mask:s1:size", "effectNumber-mask:s1:radius"] },
                { tag: "pen", type: "pen", shown: ["maskPenTool", "maskExpand", "maskClearDrawing", "maskFeather"],
                  hidden: ["effectNumber-mask:s1:x", "maskCutoutTools"] },
                { tag: "cutout", type: "cutout", shown: ["maskCutoutTools", "maskBrushSize", "maskExpand"],
                  hidden: ["effectNumber-mask:s1:x", "maskPenTool"] },
                { tag: "text", type: "text", shown: ["maskText", "maskFont", "effectNumber-mask:s1:fontSize"],
                  hidden: ["maskFeather", "effectNumber-mask:s1:x"] }
            ]
        }

        function test_parameterRowsFollowTheShapeType(data) {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: data.type }] }, 2)
            open(panel, ["mask", "mask:s1:@" + data.type])
            var page = item(panel, "maskInspector")
            verify(item(page, "maskParameters").expanded)
            for (var i = 0; i < data.shown.length; ++i)
                verify(item(page, data.shown[i]).visible, data.shown[i])
            for (var j = 0; j < data.hidden.length; ++j) {
                var hidden = Find.child(page, data.hidden[j])
                verify(hidden === null || !hidden.visible, data.hidden[j])
            }
        }

        function test_maskTextIsCutAndSentOnlyWhenChanged() {
            var panel = makePanel({ maskEnabled: true, maskShapes: [{ id: "s1", type: "text" }] }, 2)
            open(panel, ["mask", "mask:s1:@text"])
            var text = item(item(panel, "maskInspector"), "maskText")
            var area = item(text, "matteTextArea-mask:s1:text")
            compare(area.text, "文字", "the fallback until the user types")
            area.forceActiveFocus()
            elsewhere.forceActiveFocus()
            compare(JSON.stringify(editor.callsOf("setClipTransform")), "[]", "the shown fallback is not a change")

            var longText = ""
            for (var i = 0; i < 1100; ++i)
                longText += String.fromCharCode(97 + i % 26)
            area.forceActiveFocus()
            area.text = longText
            elsewhere.forceActiveFocus()
            var sent = editor.callsOf("setClipTransform").map(function(call) { return call.args[0]["mask:s1:text"] })
            compare(sent.length, 1)
            compare(sent[0].length, 1024)
            compare(sent[0], longText.substring(0, 1024))

            editor.clipTransform = { maskEnabled: true, maskShapes: [{ id: "s1", type: "text" }], "mask:s1:text": sent[0] }
            compare(area.text, sent[0], "the field rebinds to what the clip kept")
            area.forceActiveFocus()
            elsewhere.forceActiveFocus()
            compare(editor.callsOf("setClipTransform").length, 1, "an unchanged text is not sent again")
        }

        // ---- Cut-out ----

        function test_applyCutoutLabelsAndState_data() {
            return [
                { tag: "only erase strokes", strokes: [{ erase: true }], applied: false, label: "应用效果", enabled: false },
                { tag: "a brush stroke", strokes: [{ erase: true }, {}], applied: false, label: "应用效果", enabled: true },
                { tag: "applied", strokes: [{}], applied: true, label: "更新跟随", enabled: true },
                { tag: "an old smart selection", strokes: [{ smart: true }], applied: true, label: "重新识别对象",
                  enabled: true },
                { tag: "a smart selection with its mask", strokes: [{ smart: true, mask: "m" }], applied: false,
                  label: "应用效果", enabled: true }
            ]
        }

        function test_applyCutoutLabelsAndState(data) {
            var panel = makePanel({ cutoutEnabled: true, cutoutStrokes: data.strokes, cutoutApplied: data.applied }, 1)
            open(panel, ["customCutout"])
            var button = item(item(panel, "cutoutInspector"), "applyCutout")
            compare(button.text, data.label)
            compare(button.enabled, data.enabled)
            compare(item(panel, "appliedCutoutRows").visible, data.applied)
            compare(item(panel, "customCutoutSectionInvert").enabled, data.applied)
        }

        function test_applyingClearsThePaintingTool() {
            var panel = makePanel({ cutoutEnabled: true, cutoutStrokes: [{}] }, 1)
            open(panel, ["customCutout"])
            var page = item(panel, "cutoutInspector")
            mouseClick(item(page, "matteTool-brush"))
            compare(panel.matteTool, "brush")
            editor.answer("applyCustomCutout", false)
            mouseClick(item(page, "applyCutout"))
            compare(panel.matteTool, "brush", "a refusal keeps the tool")
            editor.answer("applyCustomCutout", true)
            mouseClick(item(page, "applyCutout"))
            compare(editor.callsOf("applyCustomCutout").length, 2)
            compare(panel.matteTool, "")
        }

        function test_theEyedropperAsksForAScreenColour() {
            var panel = makePanel({ chromaEnabled: true }, 1)
            open(panel, ["chroma"])
            mouseClick(item(item(panel, "cutoutInspector"), "chromaEyedropper"))
            verify(panel.chromaScreen)
            compare(editor.callsOf("pickScreenColor").length, 1)
            editor.screenColorPicked("#102030")
            compare(editor.callsOf("setClipTransform")[0].args[0], { chromaColor: 0x102030 })
        }

        function test_portraitModeRestartsTheMatting() {
            var panel = makePanel({ portraitEnabled: true, portraitMode: 0 }, 1)
            open(panel, ["portrait"])
            var page = item(panel, "cutoutInspector")
            compare(item(page, "portraitMode").text, "基础 ▾")
            item(page, "portraitModeMenu").chosen(1)
            compare(editor.callsOf("setClipTransform")[0].args[0], { portraitMode: 1 })
            compare(args("analyzePeople"), [[true, true]])
            mouseClick(item(page, "portraitSectionSwitch"))
            compare(args("enableBeauty"), [["portrait", false]])
        }

        // ---- Beauty ----

        function beautyPanel(values, targets) {
            editor.beautyTargets = targets || [{ kind: "faces", selected: true }, { kind: "bodies", selected: true }]
            return makePanel(values || {}, 3)
        }

        function test_theSwitchesTurnRetouchingOnForTheirKind() {
            var panel = beautyPanel({ beautyEnabled: true }, [{ kind: "bodies", selected: true }])
            var page = item(panel, "beautyInspector")
            verify(!item(page, "beautySectionBody").enabled, "no face is picked")
            panel.beautyBodyMode = true
            mouseClick(item(page, "beautySectionSwitch"))
            compare(panel.beautyBodyMode, false)
            mouseClick(item(page, "bodySectionSwitch"))
            compare(panel.beautyBodyMode, true)
            compare(args("enableBeauty"), [["beauty", false], ["body", true]])
        }

        function test_fieldEditsSendBeautyValues() {
            editor.beautyValues = { smooth: 30 }
            var panel = beautyPanel({ beautyEnabled: true })
            open(panel, ["beauty", "beautySkin", "beautyFeatures"])
            var page = item(panel, "beautyInspector")
            var smooth = item(page, "beautyField-smooth")
            compare(smooth.inputValue, 30)
            compare(item(page, "beautyField-white").inputValue, 0, "a value not set shows 0")
            smooth.commit(45)
            compare(args("setBeautyValue"), [["smooth", 45]])
            verify(item(page, "beautyField-eyeSize").visible)
            mouseClick(item(page, "beautyFeatureTab-nose"))
            verify(item(page, "beautyField-noseSlim").visible)
            compare(item(page, "beautyField-noseSlim").from, -100)
        }

        function test_makeupCellsAndAmount() {
            editor.beautyValues = { "makeup:lipstick": 3 }
            var panel = beautyPanel({ beautyEnabled: true })
            open(panel, ["beauty", "makeup"])
            var page = item(panel, "beautyInspector")
            compare(item(page, "makeupStyle-3").border.width, 1, "no kit style is chosen")
            compare(item(page, "makeupAmount").inputValue, 60, "a missing amount shows 60")
            mouseClick(item(page, "makeupCategory-lipstick"))
            waitForRendering(panel)
            compare(item(page, "makeupStyle-3").border.width, 2)
            compare(item(page, "makeupStyle-4").border.width, 1)
            mouseClick(item(page, "makeupStyle-5"))
            item(page, "makeupAmount").commit(20)
            mouseClick(item(page, "clearMakeup"))
            compare(args("setBeautyValue"), [["makeup:lipstick", 5], ["makeupAmount:lipstick", 20], ["makeup:lipstick", 0]])
        }

        function test_presetCardsAddApplyAndRemove() {
            editor.beautyPresets = ["美颜预设 1"]
            var panel = beautyPanel({ beautyEnabled: true })
            open(panel, ["beauty"])
            var page = item(panel, "beautyInspector")
            mouseClick(item(page, "beautyPreset-add"))
            mouseClick(item(page, "beautyPreset-美颜预设 1"))
            var card = item(page, "beautyPreset-美颜预设 1")
            var remove = item(page, "beautyPresetDelete-美颜预设 1")
            mouseMove(card, 5, card.height - 5)
            tryVerify(function() { return remove.visible })
            mouseClick(remove)
            compare(args("manageBeautyPreset"), [["", "add", "beauty"], ["美颜预设 1", "apply", "beauty"],
                                                 ["美颜预设 1", "remove", "beauty"]])
            verify(Find.child(page, "bodyPreset-add") !== null)
        }

        function test_theBrushToolsOfEachMode() {
            var panel = beautyPanel({ beautyEnabled: true, bodyEnabled: true })
            open(panel, ["beauty", "beautyManual", "body", "bodyManual"])
            var page = item(panel, "beautyInspector")
            var bodyBrush = item(page, "bodyBrushTool")
            compare(bodyBrush.text, "画笔工具")
            mouseClick(bodyBrush)
            compare(panel.beautyTool, "bodySlim")
            verify(panel.beautyBodyMode)
            compare(bodyBrush.text, "画笔工具 · 已开启")
            mouseClick(item(page, "beautyTool-bodySlim"))
            compare(panel.beautyTool, "", "the highlighted tool turns off")
            mouseClick(item(page, "beautyTool-smooth"))
            compare(panel.beautyTool, "smooth")
            verify(!panel.beautyBodyMode)
            item(page, "faceBrushSize").commit(40)
            compare(panel.beautyBrushSize, 40)
            verify(item(page, "faceProtect").checked)
            mouseClick(item(page, "faceProtect"))
            compare(panel.beautyProtect, false)
        }
    }
}
