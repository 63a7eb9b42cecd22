import QtQuick
import QtQuick.Controls
import Tesk
import "ParameterMath.js" as ParameterMath

// An inspector number in whole units of 10^-decimalPlaces: a slider, a field that takes typing
// or a scrub drag, and a stepper. A change runs inside one editor gesture, or, with
// `commitOnRelease`, is only shown until the gesture ends and then sent once. The owner writes
// the model on `valueModified`; `value` then follows `inputValue` again, so a refused edit
// springs back.
Item {
    id: control

    property int inputValue: 0
    property int value: inputValue
    property int from: -8192
    property int to: 8192
    property bool mixed: false
    property bool dragging: false
    property int decimalPlaces: 0
    property bool commitOnRelease: false
    property bool adjusting: false
    readonly property real units: Math.pow(10, decimalPlaces)
    readonly property real fieldOffset: 0.62 * width + 6

    signal valueModified()

    implicitWidth: 145
    implicitHeight: 28

    function begin() {
        if (commitOnRelease)
            adjusting = true
        else
            editor.beginClipTransform()
    }

    function finish(accept) {
        if (!commitOnRelease) {
            editor.endClipTransform()
            return
        }
        if (!adjusting)
            return
        adjusting = false
        if (accept && value !== inputValue)
            valueModified()
        rebind()
    }

    function commit(v) {
        var next = Math.min(Math.max(Math.round(Number(v)), from), to)
        if (!isFinite(next) || (next === value && !mixed))
            return
        value = next
        if (!adjusting) {
            valueModified()
            rebind()
        }
    }

    function format(v) {
        return decimalPlaces > 0 ? (v / units).toFixed(decimalPlaces) : String(Math.round(v))
    }

    function rebind() {
        value = Qt.binding(function() { return control.inputValue })
    }

    // What one typing session and one press keep.
    QtObject {
        id: edit

        property string text: ""
        property bool typed: false
        property real pressX: 0
        property real pressY: 0
        property int startValue: 0
        property bool moved: false
    }

    Slider {
        id: slider
        objectName: "boundedNumberSlider"
        width: Math.max(0, control.fieldOffset - 6)
        height: 28
        padding: 3
        from: control.from
        to: Math.max(control.from, control.to)
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: Math.min(Math.max(control.value, control.from), control.to)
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
                color: Tone.color("#76cdb0")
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
        width: Math.max(0, control.width - control.fieldOffset - 17)
        height: control.height
        radius: 4
        color: Tone.base
        border.color: field.activeFocus ? Tone.accent : Tone.lineHover
    }

    TextField {
        id: field
        objectName: "scrubNumberInput"
        x: control.fieldOffset
        width: Math.max(0, control.width - control.fieldOffset - 17)
        height: control.height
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
            decimals: control.decimalPlaces
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }

        onTextEdited: {
            edit.text = text
            edit.typed = true
            if (control.commitOnRelease)
                return
            editor.pauseForPropertyEdit()
            if (acceptableInput)
                control.commit(Number(text) * control.units)
        }
        // Focus loss ends the typing session: a validated field reports no finished edit for
        // text above its top, so the typed number is committed here, clamped to the bounds.
        onActiveFocusChanged: {
            if (activeFocus) {
                if (!control.commitOnRelease)
                    control.begin()
                return
            }
            var number = edit.typed ? ParameterMath.typedNumber(edit.text) : NaN
            edit.typed = false
            edit.text = ""
            if (control.commitOnRelease) {
                if (!isNaN(number)) {
                    control.begin()
                    control.commit(number * control.units)
                    control.finish(true)
                }
                return
            }
            if (!isNaN(number))
                control.commit(number * control.units)
            control.finish(true)
        }
        Keys.onReturnPressed: focus = false
        Keys.onEnterPressed: focus = false
    }

    MouseArea {
        id: scrubArea
        objectName: "scrubNumberDrag"
        x: field.x
        width: field.width
        height: control.height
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
            var delta = ParameterMath.scrubDelta(edit.pressX, edit.pressY, point.x, point.y)
            if (!edit.moved && Math.abs(delta) < ParameterMath.deadZone)
                return
            edit.moved = true
            control.dragging = true
            control.commit(ParameterMath.scrubbedValue(edit.startValue, delta, 1))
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
        x: control.width - 17
        width: 17
        height: control.height

        Repeater {
            model: [1, -1]

            delegate: ToolButton {
                required property int modelData

                objectName: modelData > 0 ? "scrubNumberUp" : "scrubNumberDown"
                width: 17
                height: control.height / 2
                padding: 0
                autoRepeat: true
                focusPolicy: Qt.NoFocus
                text: modelData > 0 ? "▴" : "▾"
                font.pixelSize: Tone.px(9)
                contentItem: Text {
                    text: parent.text
                    font: parent.font
                    color: Tone.hint
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: null
                onClicked: {
                    control.begin()
                    control.commit(control.value + modelData)
                    control.finish(true)
                }
            }
        }
    }
}
