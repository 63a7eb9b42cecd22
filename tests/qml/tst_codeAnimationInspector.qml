import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The code-animation page over the fake editor, whose `codeAnimations` records every call.
Item {
    id: root
    width: 420
    height: 900

    Component {
        id: pageComponent

        CodeAnimationInspector {
            width: 400
            height: 880
        }
    }

    Item {
        id: elsewhere
        focus: true
    }

    TestCase {
        id: test
        name: "CodeAnimationInspector"
        when: windowShown

        readonly property var studio: editor.codeAnimations

        function init() {
            editor.reset()
        }

        function clipState(extra) {
            var state = { available: true, id: "c1", visualEditing: false, locked: false, start: 1000, "in": 500,
                          duration: 2000, sourceDuration: 2500, modelName: "",
                          document: { version: 2, engine: "tesk", fps: 30, props: {}, source: "const a = 1\n" } }
            for (var key in extra)
                state[key] = extra[key]
            return state
        }

        // Publishes a new controller state, as the controller announces it.
        function publish(state) {
            studio.state = state
            studio.changed()
        }

        function makePage(state) {
            publish(state !== undefined ? state : clipState({}))
            var page = createTemporaryObject(pageComponent, root)
            verify(page !== null)
            return page
        }

        function item(page, name) {
            var found = Find.child(page, name)
            verify(found !== null, name)
            return found
        }

        function count(name) {
            return editor.callsOf("codeAnimations." + name).length
        }

        function lastArgs(name) {
            var calls = editor.callsOf("codeAnimations." + name)
            return calls.length > 0 ? calls[calls.length - 1].args : undefined
        }

        function showPage(page, index) {
            item(page, "codeAnimationInspector").page = index
        }

        function sourceEditor(page) {
            return item(page, "remotionSourceEditor")
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Backspace)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            elsewhere.forceActiveFocus()
        }

        // The page's commit delay: its one timer of 300 ms.
        function commitDelay(page) {
            var timers = Find.children(page, function(object) {
                return object.triggeredOnStart !== undefined && object.interval === 300 })
            compare(timers.length, 1)
            return timers[0]
        }

        function test_typingCommitsOnceAfterTheLastKeystroke() {
            var page = makePage()
            showPage(page, 2)
            var source = sourceEditor(page)
            compare(source.text, "const a = 1\n")
            // The test holds the delay's clock while it types, so a busy machine cannot end the
            // delay between two keystrokes; each keystroke after the first starts it afresh.
            var delay = commitDelay(page)
            delay.interval = 3600000
            var restarts = 0
            var counted = function() { if (!delay.running) ++restarts }
            delay.runningChanged.connect(counted)
            var flushes = count("flushDraft")
            source.forceActiveFocus()
            source.cursorPosition = source.length
            keyClick("x")
            keyClick("y")
            keyClick("z")
            delay.runningChanged.disconnect(counted)
            compare(restarts, 2, "the delay counts from the last keystroke")
            verify(delay.running)
            compare(count("flushDraft"), flushes, "not on every keystroke")
            compare(count("stageSource"), 3)
            var last = lastArgs("stageSource")[0]
            compare(last.source, "const a = 1\nxyz")
            compare(last.clipId, "c1")
            compare(last.fps, 30, "the rest of the document goes along")
            delay.interval = 300
            tryCompare(test, "flushes", flushes + 1, 60000)
            wait(400)
            compare(count("flushDraft"), flushes + 1, "once")
        }
        readonly property int flushes: editor.calls.filter(function(call) {
            return call.name === "codeAnimations.flushDraft" }).length

        function test_theEditorFollowsTheCursorAndWidensInSteps() {
            var lines = []
            for (var i = 0; i < 200; ++i)
                lines.push("const line" + i + " = " + i)
            var page = makePage(clipState({ document: { version: 2, engine: "tesk", fps: 30, props: {},
                                                        source: lines.join("\n") } }))
            showPage(page, 2)
            page.visible = true
            var source = sourceEditor(page)
            var scroll = item(page, "codeAnimationSourceScroll")
            tryVerify(function() { return scroll.height > 0 })
            source.forceActiveFocus()
            source.cursorPosition = source.length
            var cursor = source.cursorRectangle
            verify(scroll.contentY > 0, "scrolled down to the last line")
            verify(cursor.y >= scroll.contentY && cursor.y + cursor.height <= scroll.contentY + scroll.height + 0.5,
                   "the cursor's line shows")
            var longest = ""
            for (var k = 0; k < 60; ++k)
                longest += "abcdefghij"
            source.insert(source.length, longest)
            verify(source.width > scroll.width && source.width % 256 === 0, "a step wider than the view")
            verify(source.width >= source.contentWidth, "as wide as its longest line")
            var width = source.width
            keyClick("w")
            compare(source.width, width, "one more letter keeps the width")
            verify(scroll.contentX > 0, "scrolled right to the cursor")
        }

        function test_ctrlSCommitsAtOnceAndCancelsThePendingCommit() {
            var page = makePage()
            showPage(page, 2)
            var source = sourceEditor(page)
            source.forceActiveFocus()
            source.cursorPosition = source.length
            // The delay is held long, so only the key can commit before the test looks.
            var delay = commitDelay(page)
            delay.interval = 3600000
            keyClick("q")
            verify(delay.running)
            var before = count("flushDraft")
            keyClick(Qt.Key_S, Qt.ControlModifier)
            compare(count("flushDraft"), before + 1)
            verify(!delay.running, "the pending commit was cancelled")
            compare(source.text, "const a = 1\nq", "the key is consumed")
        }

        function test_tabInsertsTwoSpacesOnlyWhereWritable() {
            var page = makePage()
            showPage(page, 2)
            var source = sourceEditor(page)
            source.forceActiveFocus()
            source.cursorPosition = 0
            keyClick(Qt.Key_Tab)
            compare(source.text, "  const a = 1\n")
            publish(clipState({ locked: true }))
            verify(source.readOnly)
        }

        function test_typedTextSurvivesAnUpdateAndAnotherClipReloads() {
            var page = makePage()
            showPage(page, 2)
            var source = sourceEditor(page)
            source.forceActiveFocus()
            source.cursorPosition = source.length
            keyClick("w")
            publish(clipState({ document: { version: 2, fps: 30, props: {}, source: "from the controller" } }))
            compare(source.text, "const a = 1\nw", "the text being typed stays")
            publish(clipState({ id: "c2", document: { version: 2, fps: 30, props: {}, source: "other clip" } }))
            compare(source.text, "other clip")
            var flushes = count("flushDraft")
            wait(450)
            compare(count("flushDraft"), flushes, "the other clip's pending commit was dropped")
        }

        function test_propertiesParseBackOrRefuse() {
            var page = makePage(clipState({ props: { count: 3, color: "#ff0000", shape: { r: 1 }, on: true } }))
            item(page, "remotionPropsSection").expanded = true
            var swatch = item(page, "remotionPropSwatch-color")
            verify(swatch.visible)
            compare(swatch.color, "#ff0000")
            verify(!item(page, "remotionPropSwatch-count").visible)
            typeInto(item(page, "remotionProp-count"), "abc")
            compare(count("setProps"), 0)
            var error = item(page, "codeAnimationError")
            verify(error.visible)
            compare(item(page, "codeAnimationErrorText").text, "参数格式错误")
            typeInto(item(page, "remotionProp-shape"), "{bad")
            compare(count("setProps"), 0)
            typeInto(item(page, "remotionProp-count"), "5")
            compare(lastArgs("setProps"), [{ count: 5 }])
            verify(!error.visible, "a good value clears the message")
            typeInto(item(page, "remotionProp-shape"), "{\"r\":2}")
            compare(lastArgs("setProps"), [{ shape: { r: 2 } }])
            typeInto(item(page, "remotionProp-color"), "#00ff00")
            compare(lastArgs("setProps"), [{ color: "#00ff00" }])
            verify(!item(page, "remotionProp-on").visible, "a boolean has a switch instead")
            mouseClick(item(page, "remotionPropSwitch-on"))
            compare(lastArgs("setProps"), [{ on: false }])
        }

        function test_theHostsErrorComesFirst() {
            var page = makePage(clipState({ props: { count: 3 } }))
            item(page, "remotionPropsSection").expanded = true
            typeInto(item(page, "remotionProp-count"), "x")
            var error = item(page, "codeAnimationError")
            publish(clipState({ props: { count: 3 }, error: "SyntaxError: <b>1</b>" }))
            var text = item(page, "codeAnimationErrorText")
            compare(text.text, "SyntaxError: <b>1</b>")
            compare(text.textFormat, Text.PlainText)
        }

        function test_frameRateRefusesOutsideItsRange_data() {
            return [{ tag: "zero", text: "0" }, { tag: "241", text: "241" }, { tag: "empty", text: "" }]
        }

        function test_frameRateRefusesOutsideItsRange(data) {
            var page = makePage()
            var field = item(page, "remotionFps")
            typeInto(field, data.text)
            compare(count("setFps"), 0)
            compare(field.text, "30", "the current rate shows again")
            typeInto(field, "24")
            compare(lastArgs("setFps"), [24])
        }

        function test_layersSendThePagesCommands() {
            var nodes = [{ id: "root", tag: "div", depth: 0, properties: {} },
                         { id: "t", tag: "h1", text: "Hi", depth: 1, properties: { left: 10 } }]
            var page = makePage(clipState({ nodes: nodes, selected: "root" }))
            showPage(page, 1)
            item(page, "codeAnimationLayersSection").expanded = true
            item(page, "codeAnimationLayerPropertiesSection").expanded = true
            var remove = item(page, "codeAnimationRemoveLayer")
            tryVerify(function() { return remove.width > 0 && remove.mapToItem(page, 0, 0).y > 0 })
            waitForRendering(page)
            verify(!remove.enabled, "the root stays")
            mouseClick(item(page, "codeAnimationAddLayer"))
            compare(lastArgs("command"), [{ type: "add", id: "root", tag: "div", text: "New layer" }])
            mouseClick(item(page, "codeAnimationLayer-1"))
            compare(lastArgs("command"), [{ type: "select", id: "t" }])
            publish(clipState({ nodes: nodes, selected: "t" }))
            verify(remove.enabled)
            mouseClick(remove)
            compare(lastArgs("command"), [{ type: "remove", id: "t" }])
            var left = item(page, "codeAnimationLayerProperty-left")
            compare(left.text, "10")
            typeInto(left, "25")
            compare(lastArgs("command"), [{ type: "patch", id: "t", properties: { left: 25 } }])
            typeInto(left, "auto")
            compare(lastArgs("command"), [{ type: "patch", id: "t", properties: { left: "auto" } }])
        }

        function test_visualEditingOnlyWhileTheLayersShow() {
            var page = makePage()
            compare(lastArgs("setVisualEditing"), [false], "off at creation")
            showPage(page, 1)
            compare(lastArgs("setVisualEditing"), [true])
            verify(count("finishEdit") > 0)
            showPage(page, 2)
            compare(lastArgs("setVisualEditing"), [false])
            showPage(page, 1)
            page.visible = false
            compare(lastArgs("setVisualEditing"), [false], "a hidden page edits nothing")
            page.visible = true
            compare(lastArgs("setVisualEditing"), [true])
        }

        function test_fullScreenSharesTheEditorAndAppliesOnClose() {
            var page = makePage()
            showPage(page, 2)
            var source = sourceEditor(page)
            var window = item(page, "codeAnimationSourceWindow")
            mouseClick(item(page, "codeAnimationOpenFullscreen"))
            tryVerify(function() { return window.visible })
            var holder = item(window.contentItem, "codeAnimationWindowHolder")
            tryCompare(holder.children, "length", 1, 60000, "the one editor moved into the window")
            compare(holder.children[0].objectName, "codeAnimationSourceScroll")
            tryVerify(function() { return source.activeFocus }, 60000, "opening focuses the editor")
            // The typing's own commit is held off, so only the closing can apply.
            commitDelay(page).interval = 3600000
            source.insert(source.length, "k")
            compare(lastArgs("stageSource")[0].source, "const a = 1\nk")
            var flushes = count("flushDraft")
            window.close()
            tryVerify(function() { return count("flushDraft") > flushes }, 60000, "closing applies")
            compare(holder.children.length, 0, "and the editor is back inline")
            compare(source.text, "const a = 1\nk")
        }

        function test_everythingIsDisabledWhileLocked() {
            var page = makePage(clipState({ locked: true, props: { count: 1 } }))
            verify(!item(page, "codeAnimationPropsPage").enabled)
            verify(!item(page, "codeAnimationLayersPage").enabled)
            verify(sourceEditor(page).readOnly)
            verify(!item(page, "codeAnimationApplySource").enabled)
            verify(!item(page, "codeAnimationWindowApply").enabled)
            publish(clipState({ locked: false }))
            verify(item(page, "codeAnimationPropsPage").enabled)
            verify(!sourceEditor(page).readOnly)
        }

        function test_frameCounter_data() {
            return [
                { tag: "before the clip", playhead: 0, shown: "15 / 75 f" },
                { tag: "inside the clip", playhead: 2000, shown: "45 / 75 f" },
                { tag: "past the clip", playhead: 9000, shown: "75 / 75 f" },
            ]
        }

        function test_frameCounter(data) {
            editor.timelinePosition = data.playhead
            var page = makePage()
            compare(item(page, "codeAnimationFrameCounter").text, data.shown)
        }

        function test_aModelImportShowsItsMessage() {
            var page = makePage(clipState({ modelName: "duck.glb" }))
            var section = item(page, "codeAnimationModelSection")
            verify(section.visible)
            compare(item(page, "codeAnimationModelName").text, "duck.glb")
            editor.answer("codeAnimations.clearModel3D", true)
            mouseClick(item(page, "removeCodeAnimationModel"))
            compare(count("clearModel3D"), 1)
            publish(clipState({}))
            verify(!section.visible, "no model and no 3D source")
        }
    }
}
