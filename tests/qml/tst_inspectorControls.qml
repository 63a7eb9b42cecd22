import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The inspector's value controls over the fake editor: the labelled choice rows, the menu below
// a button and the colour row with its picker, coalescing, saved colours and the eyedropper.
Item {
    id: root
    width: 420
    height: 700

    Component {
        id: panelComponent

        InspectorPanel {
            width: 360
            height: 680
        }
    }

    Component {
        id: effectChoiceComponent

        EffectChoice {
            width: 340
        }
    }

    Component {
        id: textChoiceComponent

        TextChoice {
            width: 340
        }
    }

    Component {
        id: colorComponent

        EffectColor {
            width: 340
        }
    }

    TestCase {
        name: "InspectorControls"
        when: windowShown

        function init() {
            editor.reset()
        }

        function panel() {
            var made = createTemporaryObject(panelComponent, root)
            verify(made !== null)
            return made
        }

        function make(component, properties) {
            var parent = properties && properties.host ? properties.host : root
            var made = createTemporaryObject(component, parent, properties || {})
            verify(made !== null)
            return made
        }

        function names() {
            return editor.calls.map(function(call) { return call.name })
        }

        // Keeps the pointer over an open popup, so its hover guard leaves it open.
        function hold(popup) {
            verify(popup.visible)
            testCursor.moveTo(popup.contentItem.mapToGlobal(20, 20))
        }

        // The edit's calls: the pages' reads of the resource catalogue are not part of it.
        function gestureNames() {
            return names().filter(function(name) {
                return name !== "pauseForPropertyEdit" && name.indexOf("resources.") !== 0
            })
        }

        function test_effectRows() {
            var host = panel()
            editor.clipTransform = { blendMode: 7, mixed: [] }
            var choice = make(effectChoiceComponent, { host: host, label: "混合", propertyKey: "blendMode",
                                                       choices: ["正常", "变暗", "滤色"], codes: [0, 1, 2] })
            compare(Find.child(choice, "effectChoice-blendMode").text, "正常 ▾", "no code matches: the first choice")
            editor.clipTransform = { blendMode: 2, mixed: [] }
            compare(Find.child(choice, "effectChoice-blendMode").text, "滤色 ▾")
            var menu = Find.child(choice, "effectChoiceMenu-blendMode")
            menu.chosen(1)
            compare(editor.callsOf("setClipTransform")[0].args[0], { blendMode: 1 })
        }

        function test_textRows() {
            var host = panel()
            editor.textStyle = { textSpacing: 0.25, textAlign: 2, mixed: [] }
            var choice = make(textChoiceComponent, { host: host, label: "对齐", propertyKey: "textAlign",
                                                     choices: ["左", "中", "右"] })
            compare(Find.child(choice, "textChoice-textAlign").text, "右 ▾")
            Find.child(choice, "textChoiceMenu-textAlign").chosen(1)
            compare(editor.callsOf("setTextProperties")[0].args[0], { textAlign: 1 })
        }

        function test_openBelowKeepsSomeHeightNearTheBottom() {
            var host = panel()
            var low = Qt.createQmlObject('import QtQuick; import Tesk; InspectorButton { y: 690; width: 80 }', root)
            var menu = Qt.createQmlObject('import Tesk; ChoiceMenu { labels: ["a", "b", "c", "d", "e", "f"] }', root)
            host.openBelow(menu, low)
            verify(menu.visible)
            compare(menu.height, 40)
            host.openBelow(menu, low)
            verify(!menu.visible, "a second press closes it")
            low.y = 10
            host.openBelow(menu, low)
            compare(menu.height, menu.implicitHeight, "with room, its natural height")
            menu.close()
            low.destroy()
            menu.destroy()
        }

        function test_colourForms() {
            var host = panel()
            var clip = make(colorComponent, { host: host, propertyKey: "strokeColor" })
            clip.apply("#ff8000")
            clip.apply(Qt.rgba(0, 0, 1, 1))
            clip.apply("orange")
            compare(editor.callsOf("setClipTransform").map(function(call) { return call.args[0].strokeColor }),
                    [0xff8000, 0x0000ff], "a name is not a colour string")
            var text = make(colorComponent, { host: host, propertyKey: "textColor" })
            text.apply("#102030")
            compare(editor.callsOf("setTextProperties")[0].args[0], { textColor: 0x102030 })

            editor.clipTransform = { strokeColor: 0xff8000 }
            var button = Find.child(clip, "strokeColorPicker")
            compare(button.text, "#FF8000")
            compare(String(button.contentItem.color), "#18222d", "orange takes dark text")
            editor.clipTransform = { strokeColor: 0x0000ff }
            compare(String(button.contentItem.color), "#f1f5fa", "blue takes light text")
        }

        function test_dragColoursAreCoalesced() {
            var host = panel()
            var row = make(colorComponent, { host: host, propertyKey: "shadowColor" })
            row.beginDrag()
            row.queueColor(0x110000)
            row.queueColor(0x220000)
            row.queueColor(0x330000)
            compare(editor.callsOf("setClipTransform").length, 0, "the first colour waits for the timer")
            tryVerify(function() { return editor.callsOf("setClipTransform").length === 1 })
            compare(editor.callsOf("setClipTransform")[0].args[0], { shadowColor: 0x330000 }, "the latest one")
            row.queueColor(0x440000)
            row.endDrag()
            compare(editor.callsOf("setClipTransform").length, 2, "the release applies what was pending")
            compare(editor.callsOf("setClipTransform")[1].args[0], { shadowColor: 0x440000 })
            compare(gestureNames(), ["beginClipTransform", "setClipTransform", "setClipTransform", "endClipTransform"])
            wait(40)
            compare(editor.callsOf("setClipTransform").length, 2, "nothing fires after the release")
        }

        function test_pickerPartsApplyAndSave() {
            var host = panel()
            editor.clipTransform = { strokeColor: 0x808080 }
            var row = make(colorComponent, { host: host, propertyKey: "strokeColor" })
            row.togglePicker()
            compare(row.hue, 0, "a grey opens at hue 0")
            var popup = row.popup
            hold(popup)
            var swatch = Find.child(popup, "defaultColorSwatch-strokeColor-18")
            verify(swatch !== null)
            mouseClick(swatch)
            compare(editor.callsOf("setClipTransform")[0].args[0], { strokeColor: 0xca1616 })
            compare(row.hue, 0)
            mouseClick(Find.child(popup, "strokeColorSaveColor"))
            compare(editor.callsOf("saveCustomColor")[0].args, ["#808080", false], "the colour in force is saved")
            var hex = Find.child(popup, "strokeColorHex")
            hex.text = "#00ff00"
            hex.editingFinished()
            compare(editor.callsOf("setClipTransform")[1].args[0], { strokeColor: 0x00ff00 })
            verify(Math.abs(row.hue - 1 / 3) < 1e-9, String(row.hue))
            editor.customColors = ["#123456"]
            var saved = Find.child(popup, "customColorSwatch-strokeColor-0")
            verify(saved !== null)
            saved.menuRequested()
            var remove = Find.child(row, "strokeColorRemoveCustomColor")
            remove.triggered()
            compare(editor.callsOf("saveCustomColor")[1].args, ["#123456", true])
            popup.close()
        }

        function test_theEyedropperAnswersOnlyTheRowThatAsked() {
            var host = panel()
            var asking = make(colorComponent, { host: host, propertyKey: "strokeColor" })
            var other = make(colorComponent, { host: host, propertyKey: "shadowColor" })
            asking.togglePicker()
            hold(asking.popup)
            mouseClick(Find.child(asking.popup, "strokeColorEyedropper"))
            verify(asking.pickingScreen)
            verify(!asking.popup.visible)
            compare(editor.callsOf("pickScreenColor").length, 1)
            editor.screenColorPicked("#abcdef")
            compare(editor.callsOf("setClipTransform").map(function(call) { return call.args[0] }),
                    [{ strokeColor: 0xabcdef }])
            verify(!asking.pickingScreen)
            verify(asking.popup.visible, "the picker opens again")
            verify(!other.popup.visible)
            asking.popup.close()

            asking.pickScreen()
            editor.screenColorPicked("")
            compare(editor.callsOf("setClipTransform").length, 1, "a cancelled pick changes nothing")
            verify(asking.popup.visible)
            asking.popup.close()
        }
    }
}
