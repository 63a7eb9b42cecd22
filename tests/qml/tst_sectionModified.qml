import QtQuick
import QtTest

TestCase {
    name: "SectionModified"

    function test_plainValues_data() {
        return [
            { tag: "defaults", group: "transform", values: { x: 0, y: 0, rotation: 0, uniform: true }, modified: false },
            { tag: "moved", group: "transform", values: { x: 5 }, modified: true },
            { tag: "within tolerance", group: "transform", values: { x: 0.000001 }, modified: false },
            { tag: "mixed", group: "transform", values: { x: 0, mixed: ["y"] }, modified: true },
            { tag: "enabled switch", group: "transform", values: { mixed: [] }, modified: false },
            { tag: "empty", group: "blend", values: {}, modified: false },
        ]
    }

    function test_plainValues(data) {
        compare(editor.preferences.sectionModified(data.group, data.values), data.modified)
    }

    function test_nestedKeyframes_data() {
        return [
            { tag: "all at default", keys: { x: [{ time: 0, value: 0 }, { time: 500, value: 0 }] }, modified: false },
            { tag: "one key differs", keys: { x: [{ time: 0, value: 0 }, { time: 500, value: 12.5 }] }, modified: true },
            { tag: "keys without value", keys: { x: [{ time: 0 }, { time: 500, easing: "linear" }] }, modified: false },
            { tag: "other group's key", keys: { opacityX: [{ time: 0, value: 3 }] }, modified: false },
        ]
    }

    function test_nestedKeyframes(data) {
        compare(editor.preferences.sectionModified("transform", { x: 0, keys: data.keys }), data.modified)
    }

    function test_maskShapes_data() {
        return [
            { tag: "none", shapes: [], mixed: [], modified: false },
            { tag: "none but mixed", shapes: [], mixed: ["maskShapes"], modified: true },
            { tag: "two shapes", shapes: [{ id: "a", type: "rect", inverted: false }, { id: "b", type: "rect", inverted: false }],
              mixed: [], modified: true },
            { tag: "ellipse", shapes: [{ id: "a", type: "ellipse", inverted: false }], mixed: [], modified: true },
            { tag: "inverted rectangle", shapes: [{ id: "a", type: "rect", inverted: true }], mixed: [], modified: true },
            { tag: "plain rectangle", shapes: [{ id: "a", type: "rect", inverted: false }], mixed: [], modified: false },
        ]
    }

    function test_maskShapes(data) {
        compare(editor.preferences.sectionModified("mask", { maskShapes: data.shapes, mixed: data.mixed }), data.modified)
    }

    function test_beautyStrokes_data() {
        return [
            { tag: "beauty brush", group: "beauty", tool: "smooth", modified: true },
            { tag: "beauty body tool", group: "beauty", tool: "bodySlim", modified: false },
            { tag: "body tool", group: "body", tool: "stretch", modified: true },
            { tag: "body other tool", group: "body", tool: "smooth", modified: false },
            { tag: "manual brush", group: "beautyManual", tool: "whiten", modified: true },
        ]
    }

    function test_beautyStrokes(data) {
        var objects = { person1: { values: {}, strokes: [{ tool: data.tool, points: [[0, 0], [1, 1]] }] } }
        compare(editor.preferences.sectionModified(data.group, { beautyObjects: objects }), data.modified)
    }

    function test_makeupAmount() {
        compare(editor.preferences.sectionModified("makeup", { beautyObjects: { p: { values: { "makeupAmount:lips": 60 } } } }), false)
        compare(editor.preferences.sectionModified("makeup", { beautyObjects: { p: { values: { "makeupAmount:lips": 45 } } } }), true)
    }

    function test_textTracking() {
        compare(editor.preferences.sectionModified("text:tracking", { mode: 0, direction: 0, scale: false, distance: false }), false)
        compare(editor.preferences.sectionModified("text:tracking", { mode: 0, direction: 0, scale: false, distance: true }), true)
        compare(editor.preferences.sectionModified("text:tracking", { mode: 2 }), true)
    }
}
