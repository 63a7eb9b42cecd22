pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "ColorMath.js" as ColorMath

// A labelled colour of the clip values or of the text style. The button opens a picker: a
// saturation-value square, a hue bar, a hexadecimal field, the fixed swatches, the saved colours
// and a full-screen eyedropper. A drag in the square or the bar is one gesture whose colours
// reach the model at most once per 16 ms, the last one always.
RowLayout {
    id: row

    required property InspectorHost host
    property string label: ""
    property string propertyKey: ""
    property bool animation: true
    readonly property bool textMode: propertyKey.indexOf("text") === 0
    readonly property var stored: textMode ? Program.editor.textStyle[propertyKey] : host.clipValues[propertyKey]
    readonly property int chosenValue: stored === undefined || stored === null ? 0 : Math.round(Number(stored))
    readonly property color chosen: ColorMath.hexOf(chosenValue)
    readonly property var chosenHsv: ColorMath.hsvOf(chosenValue)
    property real hue: 0
    property bool pickingScreen: false
    property int pendingColor: 0
    property bool colorPending: false
    // The bottom-left corner of the button in window coordinates while the picker is open.
    property point anchorPoint: Qt.point(0, 0)
    readonly property alias popup: colorPopup

    Layout.fillWidth: true
    spacing: 6

    function apply(colour) {
        var value = ColorMath.integerOf(colour)
        if (value < 0)
            return false
        var values = {}
        values[propertyKey] = value
        return textMode ? Program.editor.setTextProperties(values) : Program.editor.setClipTransform(values)
    }

    // A picked colour that also moves the picker's hue.
    function choose(colour) {
        var value = ColorMath.integerOf(colour)
        if (value < 0)
            return
        hue = ColorMath.hsvOf(value).h
        apply(colour)
    }

    function queueColor(value) {
        pendingColor = value
        colorPending = true
        if (!coalesce.running)
            coalesce.start()
    }

    function flushColor() {
        if (!colorPending)
            return
        colorPending = false
        apply(ColorMath.hexOf(pendingColor))
    }

    function beginDrag() {
        Program.editor.beginClipTransform()
    }

    function endDrag() {
        coalesce.stop()
        flushColor()
        Program.editor.endClipTransform()
    }

    function recordAnchor() {
        var point = button.mapToItem(null, 0, button.height)
        anchorPoint = Qt.point(point.x, point.y)
    }

    function togglePicker() {
        if (colorPopup.visible) {
            colorPopup.close()
            return
        }
        var flick = host.inspectorFlickable
        if (flick) {
            var end = Math.max(0, flick.contentHeight - flick.height)
            var top = button.mapToItem(flick, 0, 0).y
            if (top < 0)
                flick.contentY = Math.max(0, flick.contentY + top)
            else if (top > flick.height - button.height)
                flick.contentY = Math.min(end, flick.contentY + top + button.height + 6 - flick.height)
            var window = button.Window.window
            if (window) {
                var missing = 205 - (window.height - button.mapToItem(null, 0, button.height).y)
                top = button.mapToItem(flick, 0, 0).y
                if (missing > 0)
                    flick.contentY = Math.min(end, flick.contentY + Math.min(missing, Math.max(0, top)))
            }
        }
        recordAnchor()
        hue = ColorMath.hsvOf(chosenValue).h
        colorPopup.open()
        Qt.callLater(recordAnchor)
    }

    function pickScreen() {
        pickingScreen = true
        colorPopup.close()
        Program.editor.pickScreenColor()
    }

    Connections {
        target: Program.editor

        function onScreenColorPicked(colour) {
            if (!row.pickingScreen)
                return
            row.pickingScreen = false
            var text = typeof colour === "string" ? colour : ""
            if (text !== "" && row.enabled)
                row.choose(text)
            if (row.enabled)
                row.togglePicker()
        }
    }

    Timer {
        id: coalesce
        interval: 16
        onTriggered: row.flushColor()
    }

    Timer {
        interval: 33
        repeat: true
        running: colorPopup.visible
        onTriggered: row.recordAnchor()
    }

    RowLabel {
        text: row.label !== "" ? row.label : qsTr("颜色")
    }

    Button {
        id: button
        objectName: row.propertyKey + "Picker"
        Layout.fillWidth: true
        implicitHeight: 28
        padding: 2
        focusPolicy: Qt.NoFocus
        text: ColorMath.hexOf(row.chosenValue).toUpperCase()
        font.pixelSize: Tone.px(11)
        onClicked: row.togglePicker()

        contentItem: Text {
            text: button.text
            font: button.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: ColorMath.lightColour(row.chosenValue) ? "#18222d" : "#f1f5fa"
        }

        background: Rectangle {
            radius: 5
            color: row.chosen
            border.width: 2
            border.color: Tone.color("#8593a4")
        }
    }

    KeyButton {
        host: row.host
        group: row.textMode ? "text:" + row.propertyKey : row.propertyKey
        visible: row.animation
    }

    HelpHint {
        helpKey: row.propertyKey
        label: row.label !== "" ? row.label : qsTr("颜色")
    }

    Popup {
        id: colorPopup
        objectName: row.propertyKey + "Popup"

        readonly property real windowWidth: button.Window.window ? button.Window.window.width : 800
        readonly property real windowHeight: button.Window.window ? button.Window.window.height : 600

        parent: button
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        padding: 10
        width: Math.min(258, windowWidth - 8)
        x: Math.max(4 - row.anchorPoint.x, Math.min(0, windowWidth - 4 - width - row.anchorPoint.x))
        y: button.height
        height: Math.max(1, Math.min(implicitContentHeight + 20, windowHeight - 4 - row.anchorPoint.y))
        enter: Transition {}
        exit: Transition {}

        background: Rectangle {
            radius: 8
            color: Tone.popup
            border.color: Tone.popupLine
        }

        PopupHoverGuard {
            popup: colorPopup
            anchor: button
        }

        // The picker's parts reach each other through their parents and the row, not by id, so
        // that the popup's content stays deferred; the column is the flickable's only content.
        contentItem: Flickable {
            clip: true
            implicitHeight: contentHeight
            contentWidth: width
            contentHeight: contentItem.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                width: parent.width
                spacing: 6

                // Saturation from left to right, value from top to bottom.
                Rectangle {
                    objectName: row.propertyKey + "SvSquare"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 106
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#ffffff" }
                        GradientStop { position: 1; color: ColorMath.hexOf(ColorMath.fromHsv(row.hue, 1, 1)) }
                    }

                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: "#000000" }
                        }
                    }

                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        color: "transparent"
                        border.color: "#ffffff"
                        border.width: 2
                        x: Math.min(Math.max(row.chosenHsv.s * parent.width - 5, 0), parent.width - 10)
                        y: Math.min(Math.max((1 - row.chosenHsv.v) * parent.height - 5, 0), parent.height - 10)
                    }

                    MouseArea {
                        anchors.fill: parent
                        preventStealing: true
                        function pick(mouse) {
                            row.queueColor(ColorMath.fromHsv(row.hue, ColorMath.clamp01(mouse.x / width),
                                                             1 - ColorMath.clamp01(mouse.y / height)))
                        }
                        onPressed: mouse => {
                            row.beginDrag()
                            pick(mouse)
                        }
                        onPositionChanged: mouse => pick(mouse)
                        onReleased: row.endDrag()
                        onCanceled: row.endDrag()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    ToolButton {
                        objectName: row.propertyKey + "Eyedropper"
                        implicitWidth: 22
                        implicitHeight: 20
                        padding: 0
                        focusPolicy: Qt.NoFocus
                        text: "⚗"
                        font.pixelSize: Tone.px(12)
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: qsTr("全屏拾色（Esc 取消）")
                        onClicked: row.pickScreen()
                    }

                    Rectangle {
                        objectName: row.propertyKey + "HueBar"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 16
                        radius: 3
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "#ff0000" }
                            GradientStop { position: 1 / 6; color: "#ffff00" }
                            GradientStop { position: 2 / 6; color: "#00ff00" }
                            GradientStop { position: 3 / 6; color: "#00ffff" }
                            GradientStop { position: 4 / 6; color: "#0000ff" }
                            GradientStop { position: 5 / 6; color: "#ff00ff" }
                            GradientStop { position: 1; color: "#ff0000" }
                        }

                        Rectangle {
                            x: row.hue * (parent.width - 4)
                            width: 4
                            height: parent.height
                            color: "#ffffff"
                            border.color: "#18222d"
                        }

                        MouseArea {
                            anchors.fill: parent
                            preventStealing: true
                            function pick(mouse) {
                                row.hue = Math.min(Math.max(mouse.x / width, 0), 0.99999)
                                var hsv = ColorMath.hsvOf(row.chosenValue)
                                row.queueColor(ColorMath.fromHsv(row.hue, hsv.s, hsv.v))
                            }
                            onPressed: mouse => {
                                row.beginDrag()
                                pick(mouse)
                            }
                            onPositionChanged: mouse => pick(mouse)
                            onReleased: row.endDrag()
                            onCanceled: row.endDrag()
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Text {
                        text: "HEX"
                        color: Tone.muted
                        font.pixelSize: Tone.px(11)
                    }

                    TextField {
                        objectName: row.propertyKey + "Hex"
                        Layout.fillWidth: true
                        implicitHeight: 24
                        padding: 2
                        maximumLength: 7
                        selectByMouse: true
                        text: ColorMath.hexOf(row.chosenValue)
                        color: Tone.textSoft
                        font.pixelSize: Tone.px(11)
                        validator: RegularExpressionValidator { regularExpression: /#[0-9a-fA-F]{6}/ }
                        background: Rectangle {
                            radius: 4
                            color: Tone.base
                            border.color: parent.activeFocus ? Tone.accent : Tone.lineHover
                        }
                        onEditingFinished: {
                            if (acceptableInput)
                                row.choose(text)
                            text = Qt.binding(function() { return ColorMath.hexOf(row.chosenValue) })
                        }
                    }
                }

                Grid {
                    columns: 8
                    spacing: 4

                    Repeater {
                        model: row.host.defaultColorPresets

                        delegate: Swatch {
                            required property int index
                            required property string modelData

                            objectName: "defaultColorSwatch-" + row.propertyKey + "-" + index
                            colour: modelData
                            onPicked: row.choose(modelData)
                        }
                    }
                }

                InspectorButton {
                    objectName: row.propertyKey + "SaveColor"
                    Layout.fillWidth: true
                    text: qsTr("＋ 保存当前颜色为预设")
                    onClicked: Program.editor.saveCustomColor(ColorMath.hexOf(row.chosenValue), false)
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 4

                    Repeater {
                        model: Program.editor.customColors

                        delegate: Swatch {
                            required property int index
                            required property string modelData

                            objectName: "customColorSwatch-" + row.propertyKey + "-" + index
                            colour: modelData
                            onPicked: row.choose(modelData)
                            onMenuRequested: {
                                customMenu.colour = modelData
                                customMenu.popup()
                            }
                        }
                    }
                }
            }
        }
    }

    DarkMenu {
        id: customMenu
        objectName: row.propertyKey + "CustomColorMenu"

        property string colour: ""

        DarkMenuItem {
            objectName: row.propertyKey + "RemoveCustomColor"
            text: qsTr("删除自定义预设")
            onTriggered: Program.editor.saveCustomColor(customMenu.colour, true)
        }
    }

    component Swatch: Rectangle {
        id: swatchCell

        property string colour: ""

        signal picked
        signal menuRequested

        width: 25
        height: 22
        radius: 4
        color: colour
        border.color: Tone.color("#7b8a9b")

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: mouse => mouse.button === Qt.RightButton ? swatchCell.menuRequested() : swatchCell.picked()
        }
    }
}
