import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find
import "InspectorPages.js" as Pages

// The picture, colour, filter and speed pages of a clip over the fake editor: the patches they
// send, one gesture per drag, the mixed mark, the curve and wheel controls, the picks and the
// speed curve.
Item {
    id: root
    width: 420
    height: 1400

    Component {
        id: panelComponent

        InspectorPanel {
            width: 380
            height: 1380
        }
    }

    Component {
        id: curveComponent

        GradeCurve {
            property var sent: []

            width: 220
            height: 170
            onEdited: list => {
                sent = sent.concat([list])
                points = list
            }
        }
    }

    Item {
        id: elsewhere
    }

    TestCase {
        name: "InspectorClipPages"
        when: windowShown

        readonly property var video: ({ count: 1, videoCount: 1, audioCount: 0, textCount: 0, transformSupported: true,
                                        videoOnly: true })

        function init() {
            editor.reset()
        }

        function makePanel(values, info, pages) {
            editor.inspectorPages = Pages.rows(pages || Pages.video)
            editor.selectionInfo = info || video
            editor.clipTransform = values || {}
            var panel = createTemporaryObject(panelComponent, root)
            verify(panel !== null)
            return panel
        }

        function item(parent, name) {
            var found = Find.child(parent, name)
            verify(found !== null, name)
            return found
        }

        function field(parent, name) {
            return item(item(parent, name), "scrubNumberInput")
        }

        // Opening a section moves what follows it when the layout next runs.
        function open(panel, group) {
            panel.setSectionOpen(group, true)
            settle(panel)
        }

        function settle(panel) {
            waitForRendering(panel)
        }

        function patches() {
            return editor.callsOf("setClipTransform").map(function(call) { return call.args[0] })
        }

        function gestureCalls() {
            return editor.calls.map(function(call) { return call.name }).filter(function(name) {
                return name === "beginClipTransform" || name === "endClipTransform"
            })
        }

        function typeInto(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            elsewhere.forceActiveFocus()
        }

        // ---- Picture ----

        function test_aScaleDragSendsOneKeyPatchesInOneGesture() {
            var panel = makePanel({ scaleX: 1, scaleY: 1, uniform: true, mixed: [] })
            open(panel, "transform")
            var page = item(panel, "basicClipInspector")
            verify(page.visible)
            var area = item(item(page, "clipScaleX"), "scrubNumberDrag")
            mousePress(area, 10, 14)
            mouseMove(area, 20, 14, -1, Qt.LeftButton)
            mouseMove(area, 30, 14, -1, Qt.LeftButton)
            mouseRelease(area, 30, 14)
            compare(patches(), [{ scaleX: 1.05 }, { scaleX: 1.1 }])
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
        }

        function test_placementRows() {
            var panel = makePanel({ scaleX: 1, scaleY: 2, uniform: true, rotation: 15, radius: 12, radiusTR: 40,
                                    mixed: ["rotation"] })
            open(panel, "transform")
            var page = item(panel, "basicClipInspector")
            verify(!item(page, "clipScaleY").parent.visible, "uniform scaling hides scale Y")
            compare(field(page, "clipRotation").text, "—")
            typeInto(field(page, "clipRotation"), "30")
            compare(patches()[patches().length - 1], { rotation: 30 })
            mouseClick(item(page, "clipRadiusCorners"))
            verify(item(page, "clipRadiusGrid").visible)
            compare(field(page, "clip-radiusTL").text, "12", "a corner without its own key follows the radius")
            compare(field(page, "clip-radiusTR").text, "40")
            editor.calls = []
            item(page, "clip-radiusBL").commit(7)
            compare(patches(), [{ radiusBL: 7 }])
            editor.clipTransform = { scaleX: 1, scaleY: 2, uniform: false, mixed: [] }
            verify(item(page, "clipScaleY").parent.visible)
            compare(field(page, "clipScaleY").text, "200")
            // The opened corner grid and the shown scale Y row take their places when the layout
            // next runs; until then the grid lies over the check box.
            settle(panel)
            mouseClick(item(page, "clipUniformScale"))
            compare(patches()[patches().length - 1], { uniform: true })
        }

        function test_alignmentAndDistribution() {
            var panel = makePanel({}, Object.assign({}, video, { count: 2, videoCount: 2 }), Pages.videos)
            open(panel, "transform")
            var page = item(panel, "basicClipInspector")
            verify(item(page, "align-left").enabled)
            verify(!item(page, "align-distributeX").enabled)
            editor.selectionInfo = Object.assign({}, video, { count: 3, videoCount: 3 })
            verify(item(page, "align-distributeY").enabled)
            settle(panel)
            mouseClick(item(page, "align-centerY"))
            compare(editor.callsOf("alignSelectedClips")[0].args, ["centerY"])
        }

        function test_blendDefaultsAndTheOldAdditiveMode() {
            var panel = makePanel({ mixed: [] })
            open(panel, "blend")
            var page = item(panel, "basicClipInspector")
            compare(field(page, "clipOpacity").text, "100", "no opacity reads 100")
            verify(item(page, "blendSectionSwitch").checked, "no blend switch reads on")
            var menu = item(page, "clipBlendMenu")
            compare(menu.labels.length, 11)
            verify(menu.labels.indexOf("相加（旧版）") < 0)
            editor.clipTransform = { blendMode: "add", mixed: [] }
            compare(menu.labels.length, 12)
            compare(item(page, "clipBlendMode").text, "相加（旧版） ▾")
            menu.chosen(10)
            compare(patches(), [{ blendMode: "multiply" }])
        }

        // The page restates no range: each control's bounds are its key's in the settings schema,
        // which here are the ranges the validator accepts.
        function test_boundsComeFromTheSettingSchema_data() {
            return [
                { tag: "scale in percent", name: "clipScaleX", group: "transform", key: "scaleX", factor: 100, from: 1, to: 1000 },
                { tag: "corner radius", name: "clipRadius", group: "transform", key: "radius", factor: 1, from: 0, to: 4096 },
                { tag: "one corner", name: "clip-radiusTL", group: "transform", key: "radiusTL", factor: 1, from: 0, to: 4096 },
                { tag: "opacity", name: "clipOpacity", group: "blend", key: "opacity", factor: 1, from: 0, to: 100 },
                { tag: "deformation", name: "effectNumber-deformBRY", group: "deform", key: "deformBRY", factor: 1, from: -8192,
                  to: 8192 },
                { tag: "stroke size", name: "effectNumber-strokeSize", group: "stroke", key: "strokeSize", factor: 1, from: 0, to: 400 },
                { tag: "shadow blur", name: "effectNumber-shadowBlur", group: "shadow", key: "shadowBlur", factor: 1, from: 0, to: 200 },
                { tag: "shadow distance", name: "effectNumber-shadowDistance", group: "shadow", key: "shadowDistance", factor: 1,
                  from: 0, to: 2000 },
                { tag: "shadow angle", name: "effectNumber-shadowAngle", group: "shadow", key: "shadowAngle", factor: 1, from: -360,
                  to: 360 },
                { tag: "motion amount", name: "effectNumber-motionAmount", group: "motion", key: "motionAmount", factor: 1, from: 0,
                  to: 100 }
            ]
        }

        function test_boundsComeFromTheSettingSchema(data) {
            var row = editor.settingSchema()[data.key]
            verify(row !== undefined, data.key)
            compare(Math.round(row.low * data.factor), data.from)
            compare(Math.round(row.high * data.factor), data.to)
            var panel = makePanel({ mixed: [] })
            open(panel, data.group)
            var page = item(panel, "basicClipInspector")
            var control = item(page, data.name)
            compare(control.from, data.from)
            compare(control.to, data.to)
        }

        function test_theDeformationToggle() {
            var panel = makePanel({ deformEnabled: true, mixed: [] })
            open(panel, "deform")
            var page = item(panel, "basicClipInspector")
            var toggle = item(page, "deformationEditing")
            verify(toggle.visible)
            editor.calls = []
            compare(toggle.text, "在播放器拖拽变形")
            mouseClick(toggle)
            verify(editor.deformationEditing)
            compare(editor.calls.map(function(call) { return call.name }).indexOf("pauseForPropertyEdit"), 0)
            compare(toggle.text, "结束拖拽变形")
            mouseClick(toggle)
            verify(!editor.deformationEditing)
            editor.selectionInfo = Object.assign({}, video, { count: 2, videoCount: 2 })
            verify(!toggle.visible, "not for several clips")
        }

        // Sections without a reset and a keyframe button keep their title beside the switch.
        function test_sectionTitlesLineUp() {
            var panel = makePanel({ blendEnabled: true })
            var page = item(panel, "basicClipInspector")
            settle(panel)
            var left = function(group) {
                var title = item(page, group + "SectionTitle")
                return title.mapToItem(page, 0, 0).x
            }
            compare(left("stabilize"), left("blend"))
            compare(left("motion"), left("blend"))
        }

        function test_visualProcessingKeepsThePageUsable() {
            var panel = makePanel({}, Object.assign({}, video, { locked: true, visualProcessingOnly: true }))
            verify(item(panel, "basicClipInspector").enabled)
            editor.selectionInfo = Object.assign({}, video, { locked: true })
            verify(!item(panel, "basicClipInspector").enabled)
        }

        function test_switchesSendOnlyTheirKey() {
            var panel = makePanel({ mixed: [] })
            var page = item(panel, "basicClipInspector")
            mouseClick(item(page, "strokeSectionSwitch"))
            mouseClick(item(page, "motionSectionSwitch"))
            compare(patches(), [{ strokeEnabled: true }, { motionEnabled: true }])
            editor.selectionInfo = Object.assign({}, video, { videoOnly: false })
            verify(!item(page, "motionSection").visible, "only for video")
        }

        // ---- Colour ----

        function colourPanel(values) {
            var panel = makePanel(values || {}, Object.assign({}, video))
            panel.openPage("grading")
            var inspector = item(panel, "colorInspectorLoader").item
            verify(inspector !== null)
            return { panel: panel, inspector: inspector }
        }

        function test_aWheelDragIsOneGesture() {
            var made = colourPanel({ gradeWheelsEnabled: true, mixed: [] })
            made.panel.setSectionOpen("grade:Wheels", true)
            made.inspector.page = 3
            settle(made.panel)
            var wheel = item(made.inspector, "gradeWheel-Lift").wheel
            waitForRendering(wheel)
            mousePress(wheel, wheel.width / 2, wheel.height / 2)
            mouseMove(wheel, wheel.width + 20, wheel.height / 2, -1, Qt.LeftButton)
            mouseRelease(wheel, wheel.width + 20, wheel.height / 2)
            compare(patches()[0], { gradeLiftR: 0, gradeLiftG: 0, gradeLiftB: 0 }, "the centre")
            compare(patches()[1], { gradeLiftR: 67, gradeLiftG: -33, gradeLiftB: -33 }, "the rim at hue 0")
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
            editor.calls = []
            mouseClick(item(item(made.inspector, "gradeWheel-Gain"), "gradeWheelReset"))
            compare(patches(), [{ gradeGainR: 0, gradeGainG: 0, gradeGainB: 0 }])
            editor.clipTransform = { gradeWheelsEnabled: true, gradeGammaR: 50, mixed: [] }
            compare(item(made.inspector, "gradeWheel-Gamma").values, [0.5, 0, 0])
        }

        function test_curvePointsAddedDraggedAndRemoved() {
            var curve = createTemporaryObject(curveComponent, root, { points: [[0, 0], [1, 1]] })
            var plot = curve.plot
            // A click in the middle adds a point; the same press does not drag it.
            mouseClick(plot, plot.width / 2, plot.height / 2)
            compare(curve.sent.length, 1)
            compare(curve.points.length, 3)
            fuzzyCompare(curve.points[1][0], 0.5, 0.01)
            mouseClick(plot, plot.width / 2 + 3, plot.height / 2 - 3)
            compare(curve.sent.length, 1, "a press on the point picks it, it adds nothing")
            verify(!curve.addPoint(0.503, 0.5), "too close to a neighbour")
            verify(!curve.addPoint(1.2, 0.5), "beyond the last point")
            editor.calls = []
            mousePress(plot, 1, plot.height - 1)
            mouseMove(plot, plot.width / 3, plot.height / 2, -1, Qt.LeftButton)
            mouseRelease(plot, plot.width / 3, plot.height / 2)
            compare(curve.points[0][0], 0, "the first point keeps x 0")
            fuzzyCompare(curve.points[0][1], 0.5, 0.01)
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])
            var before = curve.sent.length
            mouseClick(plot, plot.width - 1, 0, Qt.RightButton)
            compare(curve.sent.length, before, "the last point cannot be removed")
            mouseClick(plot, plot.width / 2, plot.height / 2, Qt.RightButton)
            compare(curve.points.length, 2)
            var full = [[0, 0]]
            for (var i = 1; i < 63; ++i)
                full.push([i / 64, 0.5])
            full.push([1, 1])
            curve.points = full
            verify(!curve.addPoint(0.995, 0.5), "64 points are the most")
        }

        function test_lutAndReference() {
            var made = colourPanel({ gradeLutEnabled: true, gradeCloneEnabled: true, mixed: [] })
            made.panel.setSectionOpen("grade:Lut", true)
            made.panel.setSectionOpen("grade:Clone", true)
            settle(made.panel)
            var dialog = item(made.inspector, "gradeLutDialog")
            compare(dialog.title, "导入 3D LUT")
            // The dialog takes only a file that exists.
            var chosen = Qt.resolvedUrl("tst_inspectorClipPages.qml")
            dialog.selectedFile = chosen
            dialog.accepted()
            compare(editor.callsOf("importGradeLut")[0].args, [chosen])
            compare(item(made.inspector, "gradeLutChoice").text, "无 ▾")
            editor.clipTransform = { gradeLutEnabled: true, gradeCloneEnabled: true,
                                     gradeLutPath: "/p/Media/LUT/%E6%9A%96.cube", mixed: [] }
            compare(item(made.inspector, "gradeLutChoice").text, "暖.cube ▾")
            editor.clipTransform = { gradeLutEnabled: true, gradeCloneEnabled: true,
                                     gradeLutPath: "/p/Media/LUT/9a09dba2e0f4-暖色 调.cube", mixed: [] }
            compare(item(made.inspector, "gradeLutChoice").text, "暖色 调.cube ▾", "the copy shows the user's file name")
            editor.clipTransform = { gradeLutEnabled: true, gradeCloneEnabled: true,
                                     gradeLutPath: "/p/looks/9a09dba2e0f4-warm.cube", mixed: [] }
            compare(item(made.inspector, "gradeLutChoice").text, "9a09dba2e0f4-warm.cube ▾", "a file elsewhere keeps its name")
            settle(made.panel)
            mouseClick(item(made.inspector, "gradeUseCurrentFrame"))
            compare(editor.callsOf("setColorReference")[0].args, [""], "the current frame is the empty URL")
            editor.selectionInfo = Object.assign({}, video, { count: 2, videoCount: 2 })
            verify(!item(made.inspector, "gradeUseCurrentFrame").visible, "not for several clips")
        }

        function test_anHslPickReachesTheRowThatAsked() {
            var made = colourPanel({ gradeHslEnabled: true, mixed: [] })
            made.panel.setSectionOpen("grade:Hsl", true)
            made.inspector.page = 1
            settle(made.panel)
            editor.screenColorPicked("#00ff00")
            compare(patches(), [], "nobody asked")
            mouseClick(item(made.inspector, "gradeHslPick"))
            compare(editor.callsOf("pickScreenColor").length, 1)
            editor.screenColorPicked("")
            compare(patches(), [], "a cancelled pick changes nothing")
            editor.screenColorPicked("#00ff00")
            compare(patches(), [{ gradeHslColors: [0, 30, 60, 120, 180, 240, 275, 320, 120] }])
            compare(made.inspector.hslIndex, 8)
            compare(made.inspector.picking, "")

            editor.calls = []
            made.inspector.page = 2
            made.panel.setSectionOpen("grade:HueCurves", true)
            editor.clipTransform = { gradeHueCurvesEnabled: true, mixed: [] }
            settle(made.panel)
            mouseClick(item(made.inspector, "gradeHueCurvePick-1"))
            editor.screenColorPicked("#0000ff")
            compare(patches(), [{ gradeHueCurve1: [[0, 0.5], [2 / 3, 0.5], [1, 0.5]] }])
        }

        function test_hslColoursBeyondTheEighthCanBeRemoved() {
            var colours = [0, 30, 60, 120, 180, 240, 275, 320, 90]
            var made = colourPanel({ gradeHslEnabled: true, gradeHslColors: colours, mixed: [] })
            made.inspector.hslIndex = 8
            made.inspector.removeHslColor(7)
            compare(patches(), [], "the first eight stay")
            made.inspector.removeHslColor(8)
            compare(patches(), [{ gradeHslColors: colours.slice(0, 8) }])
            compare(made.inspector.hslIndex, 7)
        }

        function test_aSectionReset() {
            var made = colourPanel({ gradeSmartEnabled: true, mixed: [] })
            var reset = item(made.inspector, "SmartGradeReset")
            verify(reset.enabled)
            mouseClick(reset)
            compare(editor.callsOf("resetClipProperties")[0].args, ["grade:Smart"])
            verify(!item(made.inspector, "CorrectGradeReset").enabled, "a section that is off")
        }

        function test_filterPage() {
            var panel = makePanel({ opacity: 40, mixed: [] }, { count: 2, videoCount: 2, transformSupported: true,
                                                               adjustmentOnly: true, filterOnly: true, hasFilter: true,
                                                               hasAdjustment: true }, ["filter"])
            panel.setSectionOpen("filter", true)
            var section = item(panel, "filterParameters")
            verify(section.visible)
            compare(item(section, "filterName").text, "已选中 2 个滤镜")
            compare(item(item(section, "filterIntensity"), "scrubNumberInput").text, "40")
            item(section, "filterIntensity").commit(70)
            compare(patches(), [{ opacity: 70 }])
        }

        // ---- Speed ----

        function speedPanel(settings) {
            editor.speedSettings = Object.assign({ available: true, editable: true, rate: 1, preset: "none", nodes: [],
                                                   inClip: true, musicSources: [] }, settings || {})
            var panel = makePanel({}, video)
            panel.openPage("speed")
            panel.setSectionOpen("regularSpeed", true)
            panel.setSectionOpen("curveSpeed", true)
            panel.setSectionOpen("beatSpeed", true)
            var page = item(panel, "speedClipInspector")
            verify(page.visible)
            settle(panel)
            return page
        }

        function test_speedInPerCent() {
            var page = speedPanel({ rate: 1.5, sourceLength: 6000, outputLength: 4000 })
            compare(field(page, "regularSpeedValue").text, "150")
            compare(item(page, "speedLengths").text, "时长  6.00s  →  4.00s")
            item(page, "regularSpeedValue").commit(200)
            compare(editor.callsOf("configureSpeed")[0].args, [{ rate: 2 }])
        }

        function test_aPresetChoice() {
            var page = speedPanel()
            verify(!item(page, "speedCurveGraph").visible, "no curve without a preset")
            mouseClick(item(page, "speedPreset-hero"))
            compare(editor.callsOf("configureSpeed")[0].args, [{ preset: "hero" }])
            editor.speedSettings = Object.assign({}, editor.speedSettings, { preset: "hero" })
            verify(item(page, "speedPreset-hero").chosen)
            verify(item(page, "speedCurveGraph").visible)
        }

        function test_aNodeDragIsOneGesture() {
            var page = speedPanel({ preset: "custom", cursor: 0.5, nodeTimes: [0, 2000, 4000],
                                    nodes: [{ time: 0, left: 1, right: 1 }, { time: 0.5, left: 1, right: 1 },
                                            { time: 1, left: 1, right: 1 }] })
            var graph = item(page, "speedCurveGraph")
            waitForRendering(graph)
            var node = item(item(graph, "speedCurveNode-1"), "speedCurveNodeDrag")
            var plotH = graph.height - 35
            var half = Math.round(plotH / 2)
            var quarter = Math.round(plotH / 4)
            mousePress(node, 6, 8)
            mouseMove(node, 6, 8 - half, -1, Qt.LeftButton)
            mouseMove(node, 6, 8 - quarter, -1, Qt.LeftButton)
            mouseRelease(node, 6, 8 - quarter)
            var edits = editor.callsOf("editSpeedNode").map(function(call) { return call.args })
            compare(edits.length, 2)
            compare(edits[0][0], 1)
            fuzzyCompare(edits[0][1], 0.5, 1e-9)
            fuzzyCompare(edits[0][2], Math.pow(100, half / plotH), 1e-6, "the full plot up is a hundred times faster")
            fuzzyCompare(edits[1][3], Math.pow(100, quarter / plotH), 1e-6)
            compare(gestureCalls(), ["beginClipTransform", "endClipTransform"])

            editor.calls = []
            var right = item(item(graph, "speedCurveNode-1"), "speedRightHandle")
            mousePress(right, 7, 7)
            mouseMove(right, 7, 7 + half, -1, Qt.LeftButton)
            mouseRelease(right, 7, 7 + half)
            var handle = editor.callsOf("editSpeedNode")[0].args
            compare(handle[2], 1, "the left speed stays")
            fuzzyCompare(handle[3], Math.pow(100, -half / plotH), 1e-6)
        }

        // Each node's marker sits halfway between its two speeds, speeds beyond 0.1x to 10x at
        // the plot's edge; the marks follow new settings.
        function test_nodesAreDrawnWhereTheirSpeedsAre() {
            var page = speedPanel({ preset: "custom", nodeTimes: [0, 3000, 6000],
                                    nodes: [{ time: 0, left: 1, right: 1 }, { time: 0.5, left: 0.1, right: 10 },
                                            { time: 1, left: 40, right: 0.01 }] })
            var graph = item(page, "speedCurveGraph")
            waitForRendering(graph)
            var plotW = graph.width - 32
            var plotH = graph.height - 35
            var centre = function(index, name) {
                var part = item(item(graph, "speedCurveNode-" + index), name)
                return part.mapToItem(graph, part.width / 2, part.height / 2)
            }
            var middle = centre(1, "speedCurveNodeDrag")
            fuzzyCompare(middle.x, 16 + plotW / 2, 0.01)
            fuzzyCompare(middle.y, 8 + plotH / 2, 0.01)
            fuzzyCompare(centre(1, "speedLeftHandle").y, 8 + plotH, 0.01, "0.1x at the bottom")
            fuzzyCompare(centre(1, "speedRightHandle").y, 8, 0.01, "10x at the top")
            fuzzyCompare(centre(2, "speedLeftHandle").y, 8, 0.01, "above 10x at the top")
            fuzzyCompare(centre(2, "speedRightHandle").y, 8 + plotH, 0.01, "below 0.1x at the bottom")

            editor.speedSettings = Object.assign({}, editor.speedSettings,
                                                 { nodes: [{ time: 0, left: 1, right: 1 }, { time: 0.25, left: 1, right: 1 },
                                                           { time: 1, left: 1, right: 1 }] })
            var moved = centre(1, "speedCurveNodeDrag")
            fuzzyCompare(moved.x, 16 + plotW / 4, 0.01)
            fuzzyCompare(moved.y, 8 + plotH / 2, 0.01)
        }

        // The curve follows new settings node by node: the moved node's time, a time hidden when
        // its node comes within 40 px of the previous one, the last time always shown, and the
        // nodes of a longer list placed anew.
        function test_timesFollowTheSettings() {
            var nodes = function(times) {
                return times.map(function(time) { return { time: time, left: 1, right: 1 } })
            }
            var page = speedPanel({ preset: "custom", nodeTimes: [0, 3000, 6000], nodes: nodes([0, 0.5, 1]) })
            var graph = item(page, "speedCurveGraph")
            waitForRendering(graph)
            var plotW = graph.width - 32
            var time = function(index) {
                return item(item(graph, "speedCurveNode-" + index), "speedCurveTime")
            }
            compare(time(1).text, "3.00s")
            verify(time(1).visible)

            editor.speedSettings = Object.assign({}, editor.speedSettings,
                                                 { nodeTimes: [0, 600, 6000], nodes: nodes([0, 30 / plotW, 1]) })
            compare(time(1).text, "0.60s")
            verify(!time(1).visible, "30 px right of the first node")
            verify(time(2).visible, "the last node's time")
            fuzzyCompare(item(graph, "speedCurveNode-1").x, 16 + 30, 0.01)

            editor.speedSettings = Object.assign({}, editor.speedSettings,
                                                 { nodeTimes: [0, 1500, 3000, 6000], nodes: nodes([0, 0.25, 0.5, 1]) })
            compare(time(3).text, "6.00s")
            verify(time(1).visible)
            fuzzyCompare(item(graph, "speedCurveNode-2").x, 16 + plotW / 2, 0.01)
        }

        function test_aNodeAtThePlayhead() {
            var page = speedPanel({ preset: "custom", inClip: true,
                                    nodes: [{ time: 0, left: 1, right: 1 }, { time: 1, left: 1, right: 1 }] })
            mouseClick(item(page, "addSpeedNode"))
            compare(editor.callsOf("addSpeedNode").length, 1)
            verify(item(page, "speedCurvePlayhead").visible)
            editor.speedSettings = Object.assign({}, editor.speedSettings, { inClip: false })
            verify(!item(page, "addSpeedNode").enabled)
            verify(!item(page, "speedCurvePlayhead").visible)
            mouseClick(item(page, "resetSpeedCurve"))
            compare(editor.callsOf("resetSpeedCurve").length, 1)
        }

        function test_theBeatButtonNeedsMusic() {
            var page = speedPanel()
            verify(!item(page, "detectSpeedBeats").enabled)
            compare(item(page, "beatSourceMenu").labels, ["自动选择音乐"])
            editor.speedSettings = Object.assign({}, editor.speedSettings,
                                                 { musicSources: [{ id: "m1", name: "夏天" }], beatSource: "m1" })
            verify(item(page, "detectSpeedBeats").enabled)
            compare(item(page, "beatSource").text, "夏天 ▾")
            mouseClick(item(page, "detectSpeedBeats"))
            compare(editor.callsOf("detectSpeedBeats").length, 1)
            item(page, "beatSourceMenu").chosen(0)
            mouseClick(item(page, "beatFrequency"))
            compare(editor.callsOf("configureSpeed").map(function(call) { return call.args[0] }),
                    [{ beatSource: "" }, { beatFrequency: 2 }])
        }

        function test_anUnsupportedClip() {
            var page = speedPanel({ available: false, editable: false })
            verify(item(page, "speedUnavailable").visible)
        }
    }
}
