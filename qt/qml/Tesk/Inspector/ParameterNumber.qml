import QtQuick
import QtQuick.Controls
import Tesk
import "ParameterMath.js" as ParameterMath

// A bounded number: an optional slider, a field that takes typing or a scrub drag, and optional
// step buttons. Every gesture changes the value through `commit`; the owner writes the model on
// `valueModified`, and `value` follows `inputValue` again after each notification.
Item {
    id: control

    property real inputValue: 0
    property real value: inputValue
    property real from: -8192
    property real to: 8192
    property real step: 1
    property int decimals: 0
    property bool showSlider: true
    property bool showStepper: true
    property string inputName: "scrubNumberInput"
    property bool mixed: false
    property bool dragging: false
    readonly property real fieldOffset: showSlider ? width * 0.62 + 6 : 0

    signal valueModified()

    implicitWidth: 145
    implicitHeight: 28

    function commit(v) {
        var next = ParameterMath.committed(v, step, decimals, from, to)
        if (!isFinite(next) || (next === value && !mixed))
            return
        value = next
        valueModified()
        value = Qt.binding(function() { return control.inputValue })
    }

    // Enter or focus loss: the typed text, else the shown one, committed as one step.
    function finishEdit() {
        var number = ParameterMath.typedNumber(edit.typed ? edit.text : field.text)
        if (!isNaN(number)) {
            editor.beginClipTransform()
            commit(number)
            editor.endClipTransform()
        }
        edit.typed = false
        edit.text = ""
    }

    function stepBy(direction) {
        editor.beginClipTransform()
        commit(value + direction * step)
        editor.endClipTransform()
    }

    // What one typing session and one press keep.
    QtObject {
        id: edit

        property string text: ""
        property bool typed: false
        property real pressX: 0
        property real pressY: 0
        property real startValue: 0
        property bool moved: false
    }

    Slider {
        id: slider
        objectName: "boundedNumberSlider"
        visible: control.showSlider
        width: Math.max(0, control.fieldOffset - 6)
        height: 28
        padding: 3
        from: control.from
        to: control.to
        stepSize: control.step
        // A hidden slider does not follow the value, so a drag on a wheel or a scrub of the field
        // moves nothing it does not show.
        value: control.showSlider ? control.value : control.from
        focusPolicy: Qt.NoFocus

        onPressedChanged: pressed ? editor.beginClipTransform() : editor.endClipTransform()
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
        width: control.width - control.fieldOffset
        height: control.height
        radius: 4
        color: Tone.base
        border.color: field.activeFocus ? Tone.accent : Tone.lineHover
    }

    TextField {
        id: field
        objectName: control.inputName
        x: control.fieldOffset
        width: Math.max(0, control.width - control.fieldOffset - (control.showStepper ? 17 : 0))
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
        text: edit.typed ? edit.text : control.mixed ? "—" : ParameterMath.shown(control.value, control.decimals)
        validator: DoubleValidator {
            bottom: control.from
            top: control.to
            decimals: control.decimals
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }

        onTextEdited: {
            edit.text = text
            edit.typed = true
            editor.pauseForPropertyEdit()
            if (acceptableInput)
                control.commit(Number(text))
        }
        // A validated field reports no finished edit for text above its top, so focus loss
        // finishes the edit itself and the value is clamped.
        onActiveFocusChanged: {
            if (activeFocus) {
                editor.beginClipTransform()
            } else {
                control.finishEdit()
                editor.endClipTransform()
            }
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
            editor.beginClipTransform()
        }
        onPositionChanged: mouse => {
            var point = mapToItem(null, mouse.x, mouse.y)
            var delta = ParameterMath.scrubDelta(edit.pressX, edit.pressY, point.x, point.y)
            if (!edit.moved && Math.abs(delta) < ParameterMath.deadZone)
                return
            edit.moved = true
            control.dragging = true
            control.commit(ParameterMath.scrubbedValue(edit.startValue, delta, control.step))
        }
        onReleased: {
            control.dragging = false
            editor.endClipTransform()
            if (!edit.moved) {
                field.forceActiveFocus()
                field.selectAll()
            }
        }
        onCanceled: {
            control.dragging = false
            editor.endClipTransform()
        }
    }

    Column {
        visible: control.showStepper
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
                onClicked: control.stepBy(modelData)
            }
        }
    }
}
