pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tesk
import "../Controls/SettingSchema.js" as SettingSchema

// The transform rows a mixed selection of texts, graphics and clips shares. Without a video
// clip the values are the text style's and edits go to every selected text; otherwise they are
// the clip values and edits go to every selected clip and text.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var info: Program.editor.selectionInfo
    readonly property bool fromText: info.videoCount === 0 || info.videoCount === undefined
    readonly property var values: fromText ? Program.editor.textStyle : host.clipValues
    // Clip values say nothing about the selected texts.
    readonly property bool allMixed: !fromText && info.textCount > 0
    readonly property bool withOpacity: info.videoCount > 0 && info.textCount > 0 && info.hasGraphic !== true
                                        && info.hasCompound !== true
    // Each row's range is its key's in the settings schema, or the inspector range it names there.
    readonly property var rows: [
        { key: "scaleX", label: qsTr("缩放 X"), factor: 100, range: "scaleX" },
        { key: "scaleY", label: qsTr("缩放 Y"), factor: 100, range: "scaleY" },
        { key: "x", label: qsTr("位置 X"), factor: 1, range: "inspector:sharedPositionShown" },
        { key: "y", label: qsTr("位置 Y"), factor: 1, range: "inspector:sharedPositionShown" },
        { key: "rotation", label: qsTr("旋转"), factor: 1, range: "rotation" },
        { key: "opacity", label: qsTr("不透明度"), factor: 1, range: "opacity" }
    ]

    spacing: 8
    enabled: info.locked !== true && !Program.editor.busy

    function send(key, value) {
        var patch = {}
        patch[key] = value
        return fromText ? Program.editor.setTextProperties(patch) : Program.editor.setClipTransform(patch)
    }

    OptionCheck {
        objectName: "sharedUniformScale"
        text: qsTr("等比缩放")
        checked: page.values.uniform === true
        onClicked: {
            page.send("uniform", checked)
            checked = Qt.binding(function() { return page.values.uniform === true })
        }
    }

    Repeater {
        model: page.rows

        delegate: RowLayout {
            id: transformRow

            required property var modelData

            visible: modelData.key !== "opacity" || page.withOpacity
            Layout.fillWidth: true
            spacing: 6

            Text {
                text: transformRow.modelData.label
                textFormat: Text.PlainText
                Layout.preferredWidth: 72
                color: Tone.muted
                font.pixelSize: Tone.px(11)
            }

            NumberControl {
                objectName: "sharedTransform-" + transformRow.modelData.key
                Layout.fillWidth: true
                from: SettingSchema.low(Program.settingSchema, transformRow.modelData.range, transformRow.modelData.factor)
                to: SettingSchema.high(Program.settingSchema, transformRow.modelData.range, transformRow.modelData.factor)
                inputValue: {
                    var stored = Number(page.values[transformRow.modelData.key])
                    return isFinite(stored) ? Math.round(stored * transformRow.modelData.factor) : 0
                }
                mixed: page.allMixed || (page.values.mixed || []).indexOf(transformRow.modelData.key) >= 0
                onValueModified: page.send(transformRow.modelData.key, value / transformRow.modelData.factor)
            }
        }
    }
}
