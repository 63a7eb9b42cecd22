pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "NumberMath.js" as NumberMath
import "SettingSchema.js" as SettingSchema

// The inspector's one number: an optional slider, a field that takes typing or a scrub drag, and
// optional step buttons; as a row it adds its label, unit, keyframe button and help hint.
//
// Every gesture (a drag, a typing session, a step, a slider press) runs inside one editor
// gesture, so it is one undo step; with `commitOnRelease` the value is only shown until the
// gesture ends and then sent once. The owner writes the model on `valueModified`; `value` then
// follows `inputValue` again, so a refused edit springs back. With `source` "clip" or "text"
// the row reads and writes the key itself: the inspector's clip values or the text style.
RowLayout {
    id: control

    property real inputValue: source === "" ? 0 : bound.value
    property real value: inputValue
    // A row whose key the settings schema holds takes that key's bounds, or those of the inspector
    // range `rangeName` names there; another row bound to a key is a percentage.
    property string rangeName: ""
    readonly property string boundsKey: rangeName !== "" ? "inspector:" + rangeName : propertyKey
    readonly property bool schemaBounds: boundsKey !== "" && SettingSchema.has(Program.settingSchema, boundsKey)
    property real from: schemaBounds ? SettingSchema.low(Program.settingSchema, boundsKey, factor) : source === "" ? -8192 : 0
    property real to: schemaBounds ? SettingSchema.high(Program.settingSchema, boundsKey, factor) : source === "" ? 8192 : 100
    // The rounding step, the step of the buttons and of one scrub unit.
    property real step: 1
    // Digits kept after the point.
    property int decimals: 0
    // The field shows the value divided by 10^unitPlaces (a duration kept in tenths shown in
    // seconds), with as many more digits.
    property int unitPlaces: 0
    property bool mixed: source === "" ? false : bound.mixed
    property bool dragging: false
    property bool commitOnRelease: false
    property bool adjusting: false
    property bool showSlider: true
    property bool showStepper: true
    property string inputName: "scrubNumberInput"

    // The row around the number, and the key it is bound to.
    property InspectorHost host: null
    property string label: ""
    property real labelWidth: 64
    property string propertyKey: ""
    // "clip": the inspector's clip values through `host.setValue`; "text": `editor.textStyle`
    // through `editor.setTextProperties`; "": the owner binds `inputValue` and writes the model.
    property string source: ""
    // The stored value times `factor` is shown; a commit is written back divided.
    property real factor: 1
    property real defaultValue: 0
    property bool animation: true
    property string keyframeGroup: source === "text" ? "text:" + propertyKey : source === "clip" ? propertyKey : ""
    property string unit: source === "clip" ? NumberMath.unitOf(propertyKey) : ""

    readonly property real units: Math.pow(10, unitPlaces)
    readonly property real fieldOffset: showSlider ? box.width * 0.62 + 6 : 0

    signal valueModified()

    objectName: source === "clip" ? "effectNumber-" + propertyKey : source === "text" ? "textNumber-" + propertyKey : ""
    Layout.fillWidth: true
    spacing: 6

    onValueModified: {
        if (source === "clip") {
            host.setValue(propertyKey, factor === 1 ? value : value / factor)
        } else if (source === "text") {
            var values = {}
            values[propertyKey] = value / factor
            Program.editor.setTextProperties(values)
        }
    }

    function begin() {
        if (commitOnRelease)
            adjusting = true
        else
            Program.editor.beginClipTransform()
    }

    // Ends a gesture; a commit-on-release gesture sends its value unless it was cancelled.
    function finish(accept) {
        if (!commitOnRelease) {
            Program.editor.endClipTransform()
            return
        }
        if (!adjusting)
            return
        adjusting = false
        if (accept && value !== inputValue)
            valueModified()
        rebind()
    }

    // The one path by which any gesture changes the value.
    function commit(v) {
        var next = NumberMath.committed(v, step, decimals, from, to)
        if (!isFinite(next) || (next === value && !mixed))
            return
        value = next
        if (!adjusting) {
            valueModified()
            rebind()
        }
    }

    function format(v) {
        return NumberMath.shown(v / units, decimals + unitPlaces)
    }

    function rebind() {
        value = Qt.binding(function() { return control.inputValue })
    }

    // The bound key's value and mixed flag.
    QtObject {
        id: bound

        readonly property var values: control.source === "text" ? Program.editor.textStyle
                                      : control.source === "clip" && control.host ? control.host.clipValues : ({})
        readonly property var stored: values[control.propertyKey]
        readonly property real value: stored === undefined || stored === null ? control.defaultValue
                                      : NumberMath.committed(Number(stored) * control.factor, 0, control.decimals,
                                                             -Infinity, Infinity)
        readonly property bool mixed: (values.mixed || []).indexOf(control.propertyKey) >= 0
    }

    // What one typing session and one press keep.
    QtObject {
        id: edit

        property string text: ""
        property bool typed: false
        property real focusValue: 0
        property bool focusMixed: false
        property real pressX: 0
        property real pressY: 0
        property real startValue: 0
        property bool moved: false
    }

    RowLabel {
        visible: control.label !== ""
        text: control.label
        room: control.labelWidth
    }

    Item {
        id: box

        Layout.fillWidth: true
        implicitWidth: 145
        implicitHeight: 28

        Slider {
            id: slider
            objectName: "boundedNumberSlider"
            visible: control.showSlider
            width: Math.max(0, control.fieldOffset - 6)
            height: 28
            padding: 3
            from: control.from
            to: Math.max(control.from, control.to)
            stepSize: control.step
            snapMode: Slider.SnapAlways
            // A hidden slider does not follow the value, so a scrub of the field moves nothing
            // it does not show.
            value: control.showSlider ? Math.min(Math.max(control.value, control.from), control.to) : control.from
            focusPolicy: Qt.NoFocus

            onPressedChanged: pressed ? control.begin() : control.finish(true)
            onMoved: control.commit(value)

            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Tone.color("#141a21")

                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Tone.progressFill
                }
            }

            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: 9
                height: 9
                radius: 4.5
                color: slider.pressed ? Tone.color("#b4ffe0") : Tone.color("#c4d6d0")
            }
        }

        Rectangle {
            x: control.fieldOffset
            width: field.width
            height: box.height
            radius: 4
            color: Tone.base
            border.color: field.activeFocus ? Tone.accent : Tone.lineHover
        }

        TextField {
            id: field
            objectName: control.inputName
            x: control.fieldOffset
            width: Math.max(0, box.width - control.fieldOffset - (control.showStepper ? 17 : 0))
            height: box.height
            padding: 2
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            color: Tone.textSoft
            selectionColor: Tone.selection
            selectedTextColor: Tone.white
            font.pixelSize: Tone.px(11)
            background: null
            text: edit.typed ? edit.text : control.mixed ? "—" : control.format(control.value)
            validator: DoubleValidator {
                bottom: control.from / control.units
                top: control.to / control.units
                decimals: control.decimals + control.unitPlaces
                notation: DoubleValidator.StandardNotation
                locale: "C"
            }

            // Each keystroke is committed at once when the field accepts it, so the preview
            // follows the typing; a commit-on-release field waits for the end.
            onTextEdited: {
                edit.text = text
                edit.typed = true
                if (control.commitOnRelease)
                    return
                Program.editor.pauseForPropertyEdit()
                if (acceptableInput)
                    control.commit(Number(text) * control.units)
            }
            // Focus loss ends the typing session: a validated field reports no finished edit for
            // text above its top, so the typed number is committed here, clamped to the bounds.
            onActiveFocusChanged: {
                if (activeFocus) {
                    edit.focusValue = control.value
                    edit.focusMixed = control.mixed
                    if (!control.commitOnRelease)
                        control.begin()
                    return
                }
                var typedValue = edit.typed ? NumberMath.typedNumber(edit.text) : NaN
                edit.typed = false
                edit.text = ""
                if (control.commitOnRelease) {
                    if (!isNaN(typedValue)) {
                        control.begin()
                        control.commit(typedValue * control.units)
                        control.finish(true)
                    }
                    return
                }
                if (!isNaN(typedValue))
                    control.commit(typedValue * control.units)
                control.finish(true)
            }
            // Escape gives up the typing: what was sent while typing is taken back inside the
            // same gesture, so the session leaves the value where it found it. (A selection that
            // held different values cannot be given them back by one number.)
            Keys.onEscapePressed: {
                edit.typed = false
                edit.text = ""
                if (!control.commitOnRelease && !edit.focusMixed)
                    control.commit(edit.focusValue)
                focus = false
            }
            Keys.onReturnPressed: focus = false
            Keys.onEnterPressed: focus = false
        }

        MouseArea {
            id: scrubArea
            objectName: "scrubNumberDrag"
            x: field.x
            width: field.width
            height: box.height
            enabled: !field.activeFocus
            cursorShape: Qt.SizeAllCursor
            preventStealing: true

            onPressed: mouse => {
                var point = mapToItem(null, mouse.x, mouse.y)
                edit.pressX = point.x
                edit.pressY = point.y
                edit.startValue = control.value
                edit.moved = false
                control.begin()
            }
            onPositionChanged: mouse => {
                var point = mapToItem(null, mouse.x, mouse.y)
                var delta = NumberMath.scrubDelta(edit.pressX, edit.pressY, point.x, point.y)
                if (!edit.moved && Math.abs(delta) < NumberMath.deadZone)
                    return
                edit.moved = true
                control.dragging = true
                control.commit(NumberMath.scrubbedValue(edit.startValue, delta, control.step))
            }
            onReleased: {
                control.dragging = false
                control.finish(true)
                if (!edit.moved) {
                    field.forceActiveFocus()
                    field.selectAll()
                }
            }
            onCanceled: {
                control.dragging = false
                control.finish(false)
            }
        }

        Column {
            visible: control.showStepper
            x: box.width - 17
            width: 17
            height: box.height

            Repeater {
                model: [1, -1]

                delegate: ToolButton {
                    id: stepButton

                    required property int modelData

                    objectName: modelData > 0 ? "scrubNumberUp" : "scrubNumberDown"
                    width: 17
                    height: box.height / 2
                    padding: 0
                    autoRepeat: true
                    focusPolicy: Qt.NoFocus
                    text: modelData > 0 ? "▴" : "▾"
                    font.pixelSize: Tone.px(9)
                    contentItem: Text {
                        text: stepButton.text
                        font: stepButton.font
                        color: Tone.hint
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: null
                    onClicked: {
                        control.begin()
                        control.commit(control.value + modelData * control.step)
                        control.finish(true)
                    }
                }
            }
        }
    }

    Text {
        visible: control.unit !== ""
        text: control.unit
        color: Tone.muted
        font.pixelSize: Tone.px(10)
    }

    FileLoader {
        visible: active
        active: control.animation && control.keyframeGroup !== "" && control.host !== null
        page: Qt.resolvedUrl("../Inspector/KeyButton.qml")
        pageProperties: ({ host: Qt.binding(() => control.host), group: Qt.binding(() => control.keyframeGroup) })
    }

    FileLoader {
        visible: active
        active: control.label !== ""
        page: Qt.resolvedUrl("../Inspector/HelpHint.qml")
        pageProperties: ({ helpKey: Qt.binding(() => control.propertyKey), label: Qt.binding(() => control.label) })
    }
}
