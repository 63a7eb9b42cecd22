import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Editor/EditorLayout.js" as EditorLayout
import "qrc:/qt/qml/Tesk/Editor/EditorText.js" as EditorText
import "qrc:/qt/qml/Tesk/Editor/WorkspaceCuts.js" as WorkspaceCuts
import "qrc:/qt/qml/Tesk/Editor/PreferenceSync.js" as PreferenceSync

// The editor window's pure rules, one row per case.
TestCase {
    name: "EditorLogic"

    function test_sizeClasses_data() {
        return [
            { tag: "roomy", width: 1360, height: 920, narrow: false, compact: false, gap: 5 },
            { tag: "just wide enough for the inspector", width: 1100, height: 700, narrow: false, compact: false, gap: 5 },
            { tag: "inspector into its drawer", width: 1099, height: 700, narrow: false, compact: true, gap: 5 },
            { tag: "library into its drawer", width: 849, height: 700, narrow: true, compact: true, gap: 3 },
            { tag: "low window sends both", width: 1360, height: 649, narrow: true, compact: true, gap: 3 },
        ]
    }

    function test_sizeClasses(data) {
        compare(EditorLayout.narrow(data.width, data.height), data.narrow)
        compare(EditorLayout.compact(data.width, data.height), data.compact)
        compare(EditorLayout.moduleGap(data.width, data.height), data.gap)
    }

    function test_rowShares_data() {
        return [
            { tag: "all three slots", library: true, inspector: true, space: 1000, weight: 1, libraryWidth: 250, inspectorWidth: 250 },
            { tag: "hidden inspector slot", library: true, inspector: false, space: 750, weight: 0.75, libraryWidth: 250, inspectorWidth: 250 },
            { tag: "hidden library slot", library: false, inspector: true, space: 750, weight: 0.75, libraryWidth: 250, inspectorWidth: 250 },
        ]
    }

    function test_rowShares(data) {
        var fractions = [0.25, 0.5, 0.25]
        var weight = EditorLayout.rowWeight(fractions, data.library, data.inspector)
        compare(weight, data.weight)
        compare(EditorLayout.slotWidth(data.space, fractions[0], weight), data.libraryWidth)
        compare(EditorLayout.slotWidth(data.space, fractions[2], weight), data.inspectorWidth)
    }

    function test_rowPanelSpace() {
        compare(EditorLayout.rowPanelSpace(1010, 5, true, true), 1000)
        compare(EditorLayout.rowPanelSpace(1010, 5, true, false), 1005)
        compare(EditorLayout.rowPanelSpace(4, 5, true, true), 0)
    }

    function test_rememberedFractions_data() {
        return [
            { tag: "dragged with all slots", fractions: [0.25, 0.5, 0.25], space: 1000, library: true, libraryWidth: 300,
              player: 450, inspector: true, inspectorWidth: 250, result: [0.3, 0.45, 0.25] },
            { tag: "hidden inspector keeps its entry", fractions: [0.25, 0.5, 0.2], space: 750, library: true, libraryWidth: 375,
              player: 375, inspector: false, inspectorWidth: 0, result: [0.375, 0.375, 0.2] },
            { tag: "no space changes nothing", fractions: [0.25, 0.5, 0.25], space: 0, library: true, libraryWidth: 0,
              player: 0, inspector: true, inspectorWidth: 0, result: null },
        ]
    }

    function test_rememberedFractions(data) {
        var result = EditorLayout.rememberedFractions(data.fractions, data.space, data.library, data.libraryWidth,
                                                      data.player, data.inspector, data.inspectorWidth)
        if (data.result === null) {
            compare(result, null)
            return
        }
        for (var i = 0; i < 3; ++i)
            fuzzyCompare(result[i], data.result[i], 1e-9)
    }

    function test_timelineFraction() {
        compare(EditorLayout.rememberedTimelineFraction(650, 350), 0.35)
        compare(EditorLayout.rememberedTimelineFraction(0, 0), null)
    }

    function test_agentBounds_data() {
        return [
            { tag: "wide window", width: 1200, maximum: 420 },
            { tag: "between the classes", width: 1000, maximum: 940 },
            { tag: "tiny window keeps 260", width: 300, maximum: 260 },
            { tag: "very wide window", width: 1000 + 780, maximum: 1000 },
        ]
    }

    function test_agentBounds(data) {
        compare(EditorLayout.agentMaximumWidth(data.width), data.maximum)
    }

    function test_agentWidths_data() {
        return [
            { tag: "collapsed", expanded: false, preferred: 360, maximum: 420, width: 26 },
            { tag: "preferred within bounds", expanded: true, preferred: 360, maximum: 420, width: 360 },
            { tag: "never wider than the maximum", expanded: true, preferred: 900, maximum: 420, width: 420 },
            { tag: "never narrower than 260", expanded: true, preferred: 100, maximum: 420, width: 260 },
        ]
    }

    function test_agentWidths(data) {
        compare(EditorLayout.agentWidth(data.expanded, data.preferred, data.maximum), data.width)
    }

    function test_agentDrag_data() {
        return [
            { tag: "left widens", pressWidth: 300, pressX: 900, x: 850, maximum: 420, width: 350 },
            { tag: "right narrows to 260", pressWidth: 300, pressX: 900, x: 1000, maximum: 420, width: 260 },
            { tag: "far left stops at the maximum", pressWidth: 300, pressX: 900, x: 100, maximum: 420, width: 420 },
        ]
    }

    function test_agentDrag(data) {
        compare(EditorLayout.agentDragWidth(data.pressWidth, data.pressX, data.x, data.maximum), data.width)
    }

    function test_agentHeightAndMargin() {
        compare(EditorLayout.agentHeight(false, 800, 700, 44, 3), 72)
        compare(EditorLayout.agentHeight(false, 900, 700, 44, 5), 700 - 44 - 5 - 28)
        compare(EditorLayout.agentHeight(true, 800, 120, 44, 3), 72)
        compare(EditorLayout.workspaceRightMargin(true, true, 360, 1200, 5), 370)
        compare(EditorLayout.workspaceRightMargin(true, true, 360, 1000, 5), 36)
        compare(EditorLayout.workspaceRightMargin(true, false, 26, 1200, 5), 36)
        compare(EditorLayout.workspaceRightMargin(true, true, 360, 800, 3), 3)
        compare(EditorLayout.workspaceRightMargin(false, true, 360, 1200, 5), 5)
    }

    function test_nameFieldWidth_data() {
        return [
            { tag: "text fits", advance: 100, bar: 1360, leftEnd: 468, rightStart: 1018, width: 124 },
            { tag: "short text keeps 60", advance: 10, bar: 1360, leftEnd: 468, rightStart: 1018, width: 60 },
            { tag: "long text stops at 320", advance: 800, bar: 1360, leftEnd: 468, rightStart: 1018, width: 320 },
            { tag: "menus close in from the left", advance: 300, bar: 1000, leftEnd: 418, rightStart: 918, width: 140 },
            { tag: "controls close in from the right", advance: 300, bar: 1000, leftEnd: 218, rightStart: 618, width: 212 },
            { tag: "no room at all", advance: 300, bar: 600, leftEnd: 418, rightStart: 318, width: 0 },
        ]
    }

    function test_nameFieldWidth(data) {
        compare(EditorLayout.nameFieldWidth(data.advance, data.bar, data.leftEnd, data.rightStart), data.width)
    }

    function test_exportButtonWidth() {
        compare(EditorLayout.exportButtonWidth(40, 1360), 80)
        compare(EditorLayout.exportButtonWidth(70.2, 1360), 95)
        compare(EditorLayout.exportButtonWidth(70, 200), 64)
        compare(EditorLayout.exportButtonWidth(400, 2000), 300)
    }

    function test_time_data() {
        return [
            { tag: "zero", ms: 0, text: "00:00.000" },
            { tag: "62 minutes 5.004 seconds", ms: 62 * 60000 + 5004, text: "62:05.004" },
            { tag: "three minute digits from 100 minutes", ms: 100 * 60000, text: "100:00.000" },
            { tag: "fractions are cut", ms: 1250.9, text: "00:01.250" },
            { tag: "negative shows zero", ms: -5, text: "00:00.000" },
        ]
    }

    function test_time(data) {
        compare(EditorText.time(data.ms), data.text)
    }

    function test_operationPrefix_data() {
        return [
            { tag: "no operation", operation: undefined, text: "" },
            { tag: "without progress", operation: { operation: "人声分离", stage: "排队中", progress: -1 }, text: "[人声分离 · 排队中] " },
            { tag: "46 percent", operation: { operation: "人声分离", stage: "处理中", progress: 0.456 }, text: "[人声分离 · 处理中 46%] " },
            { tag: "exactly 0", operation: { operation: "防抖", stage: "分析", progress: 0 }, text: "[防抖 · 分析 0%] " },
        ]
    }

    function test_operationPrefix(data) {
        compare(EditorText.operationPrefix(data.operation), data.text)
    }

    function test_selectedOperationHint_data() {
        var clips = [{ id: "c1" }, { id: "c2" }]
        var music = [{ id: "m1" }]
        return [
            { tag: "nothing selected", operations: { c1: {} }, clipIndices: [], musicIndices: [], hint: false },
            { tag: "selected clip busy", operations: { c2: {} }, clipIndices: [1], musicIndices: [], hint: true },
            { tag: "selected clip idle", operations: { c2: {} }, clipIndices: [0], musicIndices: [], hint: false },
            { tag: "selected music busy", operations: { m1: {} }, clipIndices: [], musicIndices: [0], hint: true },
            { tag: "stale index", operations: { c1: {} }, clipIndices: [7], musicIndices: [], hint: false },
        ].map(function(row) { row.clips = clips; row.music = music; return row })
    }

    function test_selectedOperationHint(data) {
        compare(EditorText.selectedOperationHint(data.operations, data.clips, data.music, data.clipIndices, data.musicIndices),
                data.hint)
    }

    function test_keySelectionIndex_data() {
        var clips = [{ id: "a", keyframes: [{ sourceTime: 100 }] }, { id: "b", keyframes: [{ sourceTime: 250 }, { sourceTime: 500 }] }]
        return [
            { tag: "empty id", clips: clips, id: "", time: 250, index: -1 },
            { tag: "existing key", clips: clips, id: "b", time: 500, index: 1 },
            { tag: "key moved away", clips: clips, id: "b", time: 400, index: -1 },
            { tag: "clip gone", clips: clips, id: "z", time: 100, index: -1 },
        ]
    }

    function test_keySelectionIndex(data) {
        compare(EditorText.keySelectionIndex(data.clips, data.id, data.time), data.index)
    }

    function test_workspaceRectangles_data() {
        return [
            { tag: "mode 1 defaults", mode: 1, cuts: [0.2, 0.8, 0.5],
              areas: [[0, 0, 0.2, 0.5], [0, 0.5, 0.2, 0.5], [0.8, 0, 0.2, 1], [0.2, 0, 0.6, 1]] },
            { tag: "mode 2", mode: 2, cuts: [0.4, 0.8, 0.6],
              areas: [[0, 0, 0.4, 0.6], [0.8, 0, 0.2, 1], [0.4, 0, 0.4, 0.6], [0, 0.6, 0.8, 0.4]] },
            { tag: "mode 3", mode: 3, cuts: [0.2, 0.6, 0.6],
              areas: [[0.2, 0, 0.4, 0.6], [0, 0, 0.2, 1], [0.6, 0, 0.4, 0.6], [0.2, 0.6, 0.8, 0.4]] },
            { tag: "mode 4", mode: 4, cuts: [0.3, 0.8, 0.6],
              areas: [[0, 0, 0.3, 0.6], [0.3, 0, 0.5, 0.6], [0.8, 0, 0.2, 1], [0, 0.6, 0.8, 0.4]] },
            { tag: "mode 5", mode: 5, cuts: [0.3, 0.8, 0.6],
              areas: [[0, 0, 0.3, 1], [0.3, 0, 0.5, 0.6], [0.8, 0, 0.2, 0.6], [0.3, 0.6, 0.7, 0.4]] },
        ]
    }

    function test_workspaceRectangles(data) {
        var areas = WorkspaceCuts.rectangles(data.mode, data.cuts)
        for (var i = 0; i < 4; ++i) {
            var expected = data.areas[i]
            fuzzyCompare(areas[i].x, expected[0], 1e-9)
            fuzzyCompare(areas[i].y, expected[1], 1e-9)
            fuzzyCompare(areas[i].width, expected[2], 1e-9)
            fuzzyCompare(areas[i].height, expected[3], 1e-9)
        }
    }

    function test_workspaceDefaults() {
        compare(WorkspaceCuts.defaults(1), [0.2, 0.8, 0.5])
        compare(WorkspaceCuts.defaults(2), [0.4, 0.8, 0.6])
        compare(WorkspaceCuts.defaults(3), [0.2, 0.6, 0.6])
        compare(WorkspaceCuts.defaults(4), [0.3, 0.8, 0.6])
        compare(WorkspaceCuts.defaults(5), [0.3, 0.8, 0.6])
    }

    function test_slotGaps_data() {
        return [
            { tag: "left edge slot", area: { x: 0, y: 0, width: 0.2, height: 1 }, geometry: { x: 0, y: 0, width: 197.5, height: 500 } },
            { tag: "middle slot loses half a gap on both sides", area: { x: 0.2, y: 0, width: 0.6, height: 1 },
              geometry: { x: 202.5, y: 0, width: 595, height: 500 } },
            { tag: "right edge slot", area: { x: 0.8, y: 0, width: 0.2, height: 1 }, geometry: { x: 802.5, y: 0, width: 197.5, height: 500 } },
            { tag: "lower slot", area: { x: 0, y: 0.5, width: 1, height: 0.5 }, geometry: { x: 0, y: 252.5, width: 1000, height: 247.5 } },
        ]
    }

    function test_slotGaps(data) {
        var geometry = WorkspaceCuts.slotGeometry(data.area, 1000, 500, 5)
        fuzzyCompare(geometry.x, data.geometry.x, 1e-9)
        fuzzyCompare(geometry.y, data.geometry.y, 1e-9)
        fuzzyCompare(geometry.width, data.geometry.width, 1e-9)
        fuzzyCompare(geometry.height, data.geometry.height, 1e-9)
    }

    function test_handles() {
        var handles = WorkspaceCuts.handles(1, [0.2, 0.8, 0.5])
        compare(handles.length, 3)
        compare(handles[2].cut, 2)
        compare(handles[2].length, 0.2)
        var bar = WorkspaceCuts.handleGeometry(handles[0], 1000, 500, 5)
        compare(bar.x, 197.5)
        compare(bar.width, 5)
        compare(bar.height, 500)
        var across = WorkspaceCuts.handleGeometry(handles[2], 1000, 500, 5)
        compare(across.y, 247.5)
        compare(across.width, 200)
        compare(WorkspaceCuts.handles(5, [0.3, 0.8, 0.6])[2].start, 0.3)
    }

    function test_dragClamps_data() {
        return [
            { tag: "b stops 0.08 right of a", cut: 1, value: 0.1, result: [0.3, 0.38, 0.6] },
            { tag: "a stops 0.08 left of b", cut: 0, value: 0.95, result: [0.72, 0.8, 0.6] },
            { tag: "a stays off the left edge", cut: 0, value: 0.01, result: [0.08, 0.8, 0.6] },
            { tag: "b stays off the right edge", cut: 1, value: 0.99, result: [0.3, 0.92, 0.6] },
            { tag: "v within 0.08 and 0.92", cut: 2, value: 1.4, result: [0.3, 0.8, 0.92] },
        ]
    }

    function test_dragClamps(data) {
        var result = WorkspaceCuts.dragged([0.3, 0.8, 0.6], data.cut, data.value)
        for (var i = 0; i < 3; ++i)
            fuzzyCompare(result[i], data.result[i], 1e-9)
    }

    function test_configureRemembersCuts() {
        var state = { cuts: [0.3, 0.8, 0.6], memories: {}, previousMode: 0 }
        state = WorkspaceCuts.configure(state, 2, false)
        compare(state.cuts, [0.4, 0.8, 0.6])
        state.cuts = [0.5, 0.85, 0.7]
        state = WorkspaceCuts.configure(state, 4, false)
        compare(state.cuts, [0.3, 0.8, 0.6])
        state = WorkspaceCuts.configure(state, 2, false)
        compare(state.cuts, [0.5, 0.85, 0.7])
        // A reset replaces only the current mode's cuts.
        state = WorkspaceCuts.configure(state, 2, true)
        compare(state.cuts, [0.4, 0.8, 0.6])
        compare(state.memories[4], [0.3, 0.8, 0.6])
    }

    function test_preferenceChanges_data() {
        var values = { trackHeightScale: 1.2, timelineZoom: 120, previewQuality: 2, waveformRatio: 40, horizontalScrollSpeed: 10,
                       verticalScrollSpeed: 1, theme: "ocean" }
        return [
            { tag: "first copy pushes all six", previous: {}, values: values,
              assignments: { trackHeightScale: 1.2, pixelsPerSecond: 120, playerQuality: 2, waveformRatio: 0.4,
                             horizontalScrollSpeed: 10, verticalScrollSpeed: 1 } },
            { tag: "unchanged values push nothing", previous: values, values: values, assignments: {} },
            { tag: "only the zoom changed", previous: values, values: Object.assign({}, values, { timelineZoom: 200 }),
              assignments: { pixelsPerSecond: 200 } },
            { tag: "an unrelated preference changes nothing", previous: values,
              values: Object.assign({}, values, { theme: "warm" }), assignments: {} },
            { tag: "waveform ratio is a fraction", previous: values, values: Object.assign({}, values, { waveformRatio: 65 }),
              assignments: { waveformRatio: 0.65 } },
        ]
    }

    function test_preferenceChanges(data) {
        var result = PreferenceSync.changes(data.previous, data.values)
        var assigned = {}
        for (var i = 0; i < result.assignments.length; ++i)
            assigned[result.assignments[i].property] = result.assignments[i].value
        compare(assigned, data.assignments)
        compare(Object.keys(result.snapshot).sort(), PreferenceSync.keys.slice().sort())
        compare(result.snapshot.timelineZoom, data.values.timelineZoom)
    }
}
