pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The text page of selected text clips: the content as one live edit per focus, the font, size,
// style, colour, spacing and alignment, six preset looks and the style sections. Every value is a
// key of the text style, written to every selected text clip.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var style: Program.editor.textStyle
    readonly property var info: Program.editor.selectionInfo
    // Installed families, read once when the page is built.
    readonly property var installedFonts: Program.editor.systemFonts
    property string editingId: ""
    readonly property bool usable: Number(info.textCount || 0) > 0 && !Program.editor.busy && info.locked !== true
                                   && Program.editor.textTracking.busy !== true && !host.operationBusy
    readonly property var baseLook: ({
        textFontSize: 56, textColor: 0xFFFFFF, textBold: true, textItalic: false, textUnderline: false,
        textStrokeEnabled: true, textStrokeSize: 2, textStrokeColor: 0, textStrokeOpacity: 100,
        textBackgroundEnabled: false, textGlowEnabled: false, textShadowEnabled: false, textBendEnabled: false
    })
    readonly property var presetLooks: [
        { name: qsTr("经典字幕"), values: {} },
        { name: qsTr("黑底白字"), values: { textBackgroundEnabled: true, textBackgroundOpacity: 80, textBackgroundWidth: 110,
                                            textBackgroundHeight: 125 } },
        { name: qsTr("标题"), values: { textFontSize: 96, textShadowEnabled: true } },
        { name: qsTr("描边标题"), values: { textFontSize: 80, textStrokeEnabled: true, textStrokeSize: 6 } },
        { name: qsTr("霓虹"), values: { textGlowEnabled: true, textGlowColor: 0x66FFCC, textGlowRange: 30, textGlowStrength: 90 } },
        { name: qsTr("便签"), values: { textColor: 0x24211A, textStrokeEnabled: false, textBackgroundEnabled: true,
                                        textBackgroundColor: 0xFFEDA8, textBackgroundOpacity: 100, textBackgroundWidth: 115,
                                        textBackgroundHeight: 140 } }
    ]
    readonly property int bubbleType: Math.round(Number(style.textBubbleType || 0))

    spacing: 12
    enabled: usable

    function flag(key) {
        return style[key] === true
    }

    function send(key, value) {
        var values = {}
        values[key] = value
        return Program.editor.setTextProperties(values)
    }

    // One call for the whole look, then the sections it switched on are opened.
    function applyLook(values) {
        var sent = Object.assign({}, values)
        var ok = Program.editor.setTextProperties(sent)
        openSwitchedSections(sent)
        return ok
    }

    function openSwitchedSections(values) {
        var groups = ["stroke", "background", "glow", "shadow"]
        for (var i = 0; i < groups.length; ++i) {
            var key = "text" + groups[i].charAt(0).toUpperCase() + groups[i].substring(1) + "Enabled"
            if (values[key] === true)
                host.setSectionOpen("text:" + groups[i], true)
        }
    }

    function applyPreset(index) {
        return applyLook(Object.assign({}, baseLook, presetLooks[index].values))
    }

    Rectangle {
        objectName: "inspectorTextContentFrame"
        visible: !page.host.multiMode
        Layout.fillWidth: true
        Layout.preferredHeight: 100
        radius: 6
        color: Tone.editArea
        border.color: contentArea.activeFocus ? Tone.accent : Tone.editAreaLine

        ScrollView {
            anchors.fill: parent
            anchors.margins: 4

            TextArea {
                id: contentArea
                objectName: "inspectorTextContent"
                enabled: Number(page.info.textCount || 0) === 1 && (Program.editor.selectedTextIds || []).length <= 1
                text: Program.editor.selectedText.text !== undefined ? String(Program.editor.selectedText.text) : ""
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: Tone.editAreaText
                selectionColor: Tone.selection
                selectedTextColor: Tone.white
                font.pixelSize: Tone.px(12)
                background: null
                onActiveFocusChanged: {
                    if (activeFocus) {
                        page.editingId = Program.editor.selectedText.id !== undefined ? String(Program.editor.selectedText.id) : ""
                        text = Program.editor.selectedText.text !== undefined ? String(Program.editor.selectedText.text) : ""
                        return
                    }
                    if (page.editingId === "")
                        return
                    var id = page.editingId
                    page.editingId = ""
                    Program.editor.updateTextClip(id, { text: text })
                    text = Qt.binding(function() {
                        return Program.editor.selectedText.text !== undefined ? String(Program.editor.selectedText.text) : ""
                    })
                }
                onTextChanged: {
                    if (activeFocus && page.editingId !== "")
                        Program.editor.updateTextClip(page.editingId, { text: text }, false)
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLabel {
            text: qsTr("字体")
        }

        InspectorButton {
            id: fontButton
            objectName: "textFontButton"
            Layout.fillWidth: true
            text: String(page.style.textFont || "") + " ▾"
            onClicked: fontPopup.visible ? fontPopup.close() : fontPopup.open()
        }

        HelpHint {
            helpKey: "textFont"
            label: qsTr("字体")
        }
    }

    Popup {
        id: fontPopup
        objectName: "textFontPopup"

        property int source: 1
        property string search: ""
        readonly property var families: {
            var list = source === 2 ? (Program.editor.fontFavorites || []) : (page.installedFonts || [])
            var query = search.toLowerCase()
            return list.filter(function(family) { return query === "" || String(family).toLowerCase().indexOf(query) >= 0 })
        }

        parent: fontButton
        y: fontButton.height
        width: Math.max(220, fontButton.width)
        height: Math.max(80, Math.min(360, page.host.height - 30))
        padding: 10
        modal: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        enter: Transition {}
        exit: Transition {}
        onOpened: source = 1

        background: Rectangle {
            radius: 9
            color: Tone.color("#252e38")
            border.color: Tone.color("#536575")
        }

        PopupHoverGuard {
            popup: fontPopup
            anchor: fontButton
        }

        contentItem: FontChooser {
            source: fontPopup.source
            families: fontPopup.families
            currentFont: String(page.style.textFont || "")
            onSourceChosen: index => fontPopup.source = index
            onSearchEdited: text => fontPopup.search = text
            onFontChosen: family => {
                page.send("textFont", family)
                fontPopup.close()
            }
        }
    }

    NumberControl {
        source: "text"
        host: page.host
        label: qsTr("字号")
        propertyKey: "textFontSize"
        animation: false
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLabel {
            text: qsTr("样式")
        }

        Repeater {
            id: styleEntries
            readonly property var entries: [["textBold", "B", qsTr("加粗")], ["textUnderline", "U", qsTr("下划线")], ["textItalic", "I", qsTr("斜体")]]
            model: entries.length

            delegate: ChoiceToggle {
                required property int index
                readonly property var modelData: styleEntries.entries[index]

                objectName: "textStyle-" + modelData[0]
                Layout.fillWidth: true
                text: modelData[1]
                chosen: page.flag(modelData[0])
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: modelData[2]
                onClicked: page.send(modelData[0], !chosen)
            }
        }
    }

    EffectColor {
        host: page.host
        label: qsTr("字体颜色")
        propertyKey: "textColor"
    }

    NumberControl {
        source: "text"
        host: page.host
        label: qsTr("字间距")
        propertyKey: "textSpacing"
        animation: false
    }

    NumberControl {
        source: "text"
        host: page.host
        label: qsTr("行间距")
        propertyKey: "textLineSpacing"
        animation: false
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        RowLabel {
            text: qsTr("对齐方式")
        }

        Repeater {
            id: paragraphEntries
            readonly property var entries: [["≡", qsTr("左对齐")], ["☰", qsTr("居中")], ["≡", qsTr("右对齐")], ["☷", qsTr("两端对齐")]]
            model: entries.length

            delegate: ChoiceToggle {
                readonly property var modelData: paragraphEntries.entries[index]
                required property int index

                objectName: "textAlign-" + index
                Layout.fillWidth: true
                implicitHeight: 30
                text: modelData[0]
                chosen: Math.round(Number(page.style.textAlign || 0)) === index
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: modelData[1]
                onClicked: page.send("textAlign", index)
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Tone.color("#394550")
    }

    Text {
        text: qsTr("预设样式")
        color: page.host.muted
        font.pixelSize: Tone.px(11)
    }

    Flow {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: page.presetLooks

            delegate: Button {
                id: presetButton

                required property var modelData
                required property int index

                objectName: "textPreset-" + index
                width: 76
                height: 60
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                onClicked: page.applyPreset(index)

                contentItem: Column {
                    spacing: 2

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "Aa"
                        font.pixelSize: 20
                        font.bold: true
                        color: presetButton.index === 5 ? Tone.color("#fff1a8") : Tone.color("#eef4f2")
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: presetButton.modelData.name
                        elide: Text.ElideRight
                        font.pixelSize: Tone.px(10)
                        color: Tone.color("#c7d1dc")
                    }
                }

                background: Rectangle {
                    radius: 6
                    color: presetButton.hovered ? Tone.controlRaised : Tone.control
                    border.color: Tone.line
                }
            }
        }
    }

    FoldSection {
        host: page.host
        title: qsTr("位置大小")
        group: "text:transform"
        showSwitch: false

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("缩放")
            propertyKey: "scaleX"
            factor: 100
        }

        OptionCheck {
            objectName: "textUniformScale"
            text: qsTr("等比缩放")
            checked: page.style.uniform === true
            onClicked: {
                page.send("uniform", checked)
                checked = Qt.binding(function() { return page.style.uniform === true })
            }
        }

        NumberControl {
            source: "text"
            host: page.host
            label: "X"
            propertyKey: "x"
            rangeName: "textPositionShown"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: "Y"
            propertyKey: "y"
            rangeName: "textPositionShown"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("平面旋转")
            propertyKey: "rotation"
        }
    }

    StyleSection {
        title: qsTr("混合")
        name: "blend"

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textOpacity"
        }
    }

    StyleSection {
        title: qsTr("描边")
        name: "stroke"

        EffectColor {
            host: page.host
            propertyKey: "textStrokeColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textStrokeOpacity"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("粗细")
            propertyKey: "textStrokeSize"
            rangeName: "textStrokeSizeShown"
        }
    }

    StyleSection {
        title: qsTr("背景")
        name: "background"

        EffectColor {
            host: page.host
            propertyKey: "textBackgroundColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textBackgroundOpacity"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("圆角")
            propertyKey: "textBackgroundRadius"
        }

        EffectColor {
            objectName: "textBubbleAccentColorRow"
            visible: page.bubbleType >= 10
            host: page.host
            label: qsTr("描边颜色")
            propertyKey: "textBubbleAccentColor"
        }

        NumberControl {
            source: "text"
            objectName: "textBubbleOutlineRow"
            visible: page.bubbleType >= 10
            host: page.host
            label: qsTr("描边粗细")
            propertyKey: "textBubbleOutline"
        }

        NumberControl {
            source: "text"
            objectName: "textBubbleTailRow"
            visible: [1, 3, 4, 9].indexOf(Math.floor(page.bubbleType / 10)) >= 0
            host: page.host
            label: qsTr("尖角位置")
            propertyKey: "textBubbleTail"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("高度")
            propertyKey: "textBackgroundHeight"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("宽度")
            propertyKey: "textBackgroundWidth"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("上下偏移")
            propertyKey: "textBackgroundY"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("左右偏移")
            propertyKey: "textBackgroundX"
        }
    }

    StyleSection {
        title: qsTr("发光")
        name: "glow"

        TextChoice {
            host: page.host
            label: qsTr("发光模式")
            propertyKey: "textGlowMode"
            choices: [qsTr("自发光"), qsTr("轮廓光")]
        }

        EffectColor {
            host: page.host
            propertyKey: "textGlowColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("强度")
            propertyKey: "textGlowStrength"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("范围")
            propertyKey: "textGlowRange"
        }
    }

    StyleSection {
        title: qsTr("阴影")
        name: "shadow"

        EffectColor {
            host: page.host
            propertyKey: "textShadowColor"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("不透明度")
            propertyKey: "textShadowOpacity"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("模糊度")
            propertyKey: "textShadowBlur"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("距离")
            propertyKey: "textShadowDistance"
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("角度")
            propertyKey: "textShadowAngle"
        }
    }

    StyleSection {
        title: qsTr("弯曲")
        name: "bend"

        TextChoice {
            host: page.host
            label: qsTr("弯曲方式")
            propertyKey: "textBendMode"
            choices: [qsTr("拱形"), qsTr("波浪"), qsTr("倾斜")]
        }

        NumberControl {
            source: "text"
            host: page.host
            label: qsTr("弯曲程度")
            propertyKey: "textBendAmount"
        }
    }

    // A style section whose switch is the text key of its group ("textStrokeEnabled" for
    // "stroke").
    component StyleSection: FoldSection {
        property string name: ""
        readonly property string switchKey: "text" + name.charAt(0).toUpperCase() + name.substring(1) + "Enabled"

        objectName: "textSection-" + name
        group: "text:" + name
        host: page.host
        sectionEnabled: page.style[switchKey] === true
        onToggled: value => page.send(switchKey, value)
    }
}
