import QtQuick
import QtTest
import "qrc:/qt/qml/Tesk/Controls/FoldLayout.js" as FoldLayout
import "qrc:/qt/qml/Tesk/Controls/HeaderLayout.js" as HeaderLayout
import "qrc:/qt/qml/Tesk/Controls/HoverGuardTicks.js" as HoverGuardTicks
import "qrc:/qt/qml/Tesk/Controls/MenuLayout.js" as MenuLayout
import "qrc:/qt/qml/Tesk/Controls/SidebarDrag.js" as SidebarDrag
import "qrc:/qt/qml/Tesk/Controls/ToastLayout.js" as ToastLayout

// The pure layout rules of the shared controls, one row per case.
TestCase {
    name: "ControlLayouts"

    function row(width, height, shown) {
        return shown === undefined ? { implicitWidth: width, implicitHeight: height }
                                   : { implicitWidth: width, implicitHeight: height, layoutVisible: shown }
    }

    function test_menuSize_data() {
        return [
            { tag: "no rows is the padding only", rows: [], width: 12, height: 12 },
            { tag: "widest row, rounded up", rows: [row(80.2, 30, true), row(120.4, 30, true)], width: 133, height: 72 },
            { tag: "hidden row neither widens nor heightens", rows: [row(80, 30, true), row(300, 30, false)], width: 92, height: 42 },
            { tag: "all rows hidden", rows: [row(80, 30, false), row(90, 30, false)], width: 12, height: 12 },
            { tag: "hidden sub-menu entry", rows: [row(100, 30, true), row(140, 0, false), row(90, 30, true)], width: 112, height: 72 },
            { tag: "separator without the flag counts", rows: [row(100, 30, true), row(40, 9)], width: 112, height: 51 },
            { tag: "missing row is skipped", rows: [row(50, 30, true), null], width: 62, height: 42 },
        ]
    }

    function test_menuSize(data) {
        var size = MenuLayout.size(data.rows, 12, 12)
        compare(size.width, data.width)
        compare(size.height, data.height)
    }

    function test_menuItemWidth_data() {
        return [
            { tag: "plain", checkable: false, subMenu: false, swatch: false, width: 126 },
            { tag: "checkable is 16 px wider", checkable: true, subMenu: false, swatch: false, width: 142 },
            { tag: "sub-menu arrow", checkable: false, subMenu: true, swatch: false, width: 142 },
            { tag: "swatch", checkable: false, subMenu: false, swatch: true, width: 146 },
            { tag: "checkable swatch", checkable: true, subMenu: false, swatch: true, width: 162 },
        ]
    }

    function test_menuItemWidth(data) {
        compare(MenuLayout.itemWidth(100, data.checkable, data.subMenu, data.swatch), data.width)
    }

    function test_menuTextIndent_data() {
        return [
            { tag: "plain", checkable: false, swatch: false, indent: 6 },
            { tag: "checkable", checkable: true, swatch: false, indent: 22 },
            { tag: "swatch", checkable: false, swatch: true, indent: 26 },
            { tag: "checkable swatch", checkable: true, swatch: true, indent: 42 },
        ]
    }

    function test_menuTextIndent(data) {
        compare(MenuLayout.textIndent(data.checkable, data.swatch), data.indent)
    }

    function test_toastFirstLine_data() {
        return [
            { tag: "one line", message: "已保存", line: "已保存" },
            { tag: "line feed", message: "短\n很长很长的第二行", line: "短" },
            { tag: "carriage return and line feed", message: "a\r\nb", line: "a" },
            { tag: "empty first line", message: "\nsecond", line: "" },
            { tag: "number", message: 42, line: "42" },
        ]
    }

    function test_toastFirstLine(data) {
        compare(ToastLayout.firstLine(data.message), data.line)
    }

    function test_toastWidth_data() {
        return [
            { tag: "short line keeps 160", stack: 620, advance: 40, width: 160 },
            { tag: "line plus margins", stack: 620, advance: 300, width: 328 },
            { tag: "never wider than the stack", stack: 400, advance: 900, width: 400 },
            { tag: "narrow stack wins over 160", stack: 120, advance: 10, width: 120 },
        ]
    }

    function test_toastWidth(data) {
        compare(ToastLayout.toastWidth(data.stack, data.advance), data.width)
    }

    function test_toastShows_data() {
        return [
            { tag: "text", message: "好", shows: true },
            { tag: "empty", message: "", shows: false },
            { tag: "spaces only", message: "   \t", shows: false },
            { tag: "missing", message: undefined, shows: false },
            { tag: "null", message: null, shows: false },
            { tag: "padded text", message: "  x ", shows: true },
        ]
    }

    function test_toastShows(data) {
        compare(ToastLayout.shows(data.message), data.shows)
    }

    function test_foldHeight_data() {
        return [
            { tag: "closed ignores the body", expanded: false, body: 200, height: 34 },
            { tag: "closed empty", expanded: false, body: 0, height: 34 },
            { tag: "open adds body and 20", expanded: true, body: 100, height: 154 },
            { tag: "open empty body", expanded: true, body: 0, height: 54 },
        ]
    }

    function test_foldHeight(data) {
        compare(FoldLayout.panelHeight(data.expanded, data.body), data.height)
    }

    function test_foldTitleWidth_data() {
        return [
            { tag: "wide panel", width: 300, maximum: 200 },
            { tag: "narrow panel keeps 60", width: 120, maximum: 60 },
        ]
    }

    function test_foldTitleWidth(data) {
        compare(FoldLayout.titleMaximumWidth(data.width), data.maximum)
    }

    function test_dividerProposal_data() {
        return [
            { tag: "drag right", start: 100, from: 50, to: 90, minimum: 72, maximum: 300, value: 140 },
            { tag: "drag left", start: 100, from: 50, to: 30, minimum: 72, maximum: 300, value: 80 },
            { tag: "beyond the minimum", start: 100, from: 50, to: -200, minimum: 72, maximum: 300, value: 72 },
            { tag: "beyond the maximum", start: 100, from: 50, to: 900, minimum: 72, maximum: 300, value: 300 },
            { tag: "maximum below minimum, dragged right", start: 100, from: 0, to: 500, minimum: 80, maximum: 40, value: 80 },
            { tag: "maximum below minimum, dragged left", start: 100, from: 0, to: -500, minimum: 80, maximum: 40, value: 80 },
        ]
    }

    function test_dividerProposal(data) {
        compare(SidebarDrag.proposal(data.start, data.from, data.to, data.minimum, data.maximum), data.value)
    }

    function test_tabWidth_data() {
        return [
            { tag: "fitting labels share the strip", advance: 30, strip: 400, count: 4, width: 100 },
            { tag: "overflowing label keeps its width", advance: 120, strip: 400, count: 9, width: 130 },
            { tag: "tiny label keeps 32", advance: 5, strip: 100, count: 9, width: 32 },
            { tag: "no labels divides by one", advance: 0, strip: 200, count: 0, width: 200 },
        ]
    }

    function test_tabWidth(data) {
        compare(HeaderLayout.tabWidth(data.advance, data.strip, data.count), data.width)
    }

    function test_wheelStep_data() {
        return [
            { tag: "one notch down moves 60 px right", x: 100, dx: 0, dy: -120, content: 900, strip: 300, result: 160 },
            { tag: "one notch up moves 60 px left", x: 100, dx: 0, dy: 120, content: 900, strip: 300, result: 40 },
            { tag: "horizontal delta when vertical is 0", x: 100, dx: -120, dy: 0, content: 900, strip: 300, result: 160 },
            { tag: "vertical delta wins", x: 100, dx: 240, dy: -120, content: 900, strip: 300, result: 160 },
            { tag: "stops at the start", x: 20, dx: 0, dy: 120, content: 900, strip: 300, result: 0 },
            { tag: "stops at the end", x: 580, dx: 0, dy: -120, content: 900, strip: 300, result: 600 },
            { tag: "fitting tabs never move", x: 0, dx: 0, dy: -120, content: 200, strip: 300, result: 0 },
        ]
    }

    function test_wheelStep(data) {
        compare(HeaderLayout.wheelContentX(data.x, data.dx, data.dy, data.content, data.strip), data.result)
    }

    function test_hoverGuardTicks_data() {
        return [
            { tag: "inside resets", ticks: 2, inside: true, next: 0, close: false },
            { tag: "first outside tick", ticks: 0, inside: false, next: 1, close: false },
            { tag: "second outside tick", ticks: 1, inside: false, next: 2, close: false },
            { tag: "third outside tick closes and resets", ticks: 2, inside: false, next: 0, close: true },
        ]
    }

    function test_hoverGuardTicks(data) {
        var step = HoverGuardTicks.next(data.ticks, data.inside)
        compare(step.ticks, data.next)
        compare(step.close, data.close)
    }
}
