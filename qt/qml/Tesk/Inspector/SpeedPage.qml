pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The speed of one clip: a constant speed, a curve preset or a hand-made curve, and speed
// changes synced to the beats of music on the timeline. Everything reads the editor's speed
// settings and writes through its speed calls.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var settings: Program.editor.speedSettings
    readonly property bool editable: settings.editable === true
    readonly property string preset: settings.preset !== undefined ? String(settings.preset) : "none"
    readonly property var musicSources: Array.isArray(settings.musicSources) ? settings.musicSources : []
    readonly property var presets: [["none", qsTr("无")], ["custom", qsTr("自定义")], ["montage", qsTr("蒙太奇")],
                                    ["hero", qsTr("英雄时刻")], ["bullet", qsTr("子弹时间")], ["jump", qsTr("跳接")],
                                    ["flashIn", qsTr("闪进")], ["flashOut", qsTr("闪出")]]
    readonly property var beatEffects: [["none", qsTr("无")], ["flash", qsTr("闪光")], ["swing", qsTr("摇摆模糊")],
                                        ["blackZoom", qsTr("闪黑变焦")], ["retro", qsTr("复古运镜")],
                                        ["rainbow", qsTr("彩虹")]]
    readonly property string sourceName: {
        for (var i = 0; i < musicSources.length; ++i) {
            if (String(musicSources[i].id) === String(settings.beatSource || ""))
                return String(musicSources[i].name)
        }
        return qsTr("自动选择音乐")
    }

    objectName: "speedClipInspector"
    spacing: 10

    function configure(key, value) {
        var values = {}
        values[key] = value
        return Program.editor.configureSpeed(values)
    }

    function seconds(ms) {
        return (Number(ms) / 1000 || 0).toFixed(2)
    }

    Text {
        objectName: "speedUnavailable"
        visible: page.settings.available !== true
        Layout.fillWidth: true
        text: qsTr("当前素材不支持变速")
        wrapMode: Text.Wrap
        color: page.host.muted
        font.pixelSize: Tone.px(11)
    }

    Text {
        objectName: "speedStage"
        readonly property string stage: page.settings.stage !== undefined ? String(page.settings.stage) : ""
        readonly property real progress: page.settings.progress !== undefined ? Number(page.settings.progress) : -1
        visible: stage !== ""
        Layout.fillWidth: true
        text: stage + " " + (progress >= 0 ? Math.round(progress * 100) + "%" : "")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Tone.accent
        font.pixelSize: Tone.px(10)
    }

    SpeedSection {
        title: qsTr("常规变速")
        group: "regularSpeed"

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("倍速")
            }

            NumberControl {
                objectName: "regularSpeedValue"
                Layout.fillWidth: true
                from: 10
                to: 1000
                inputValue: Math.round((page.settings.rate === undefined ? 1 : Number(page.settings.rate)) * 100)
                onValueModified: page.configure("rate", value / 100)
            }

            Text {
                text: "%"
                color: page.host.muted
                font.pixelSize: Tone.px(10)
            }
        }

        Text {
            objectName: "speedLengths"
            Layout.fillWidth: true
            text: qsTr("时长  %1s  →  %2s").arg(page.seconds(page.settings.sourceLength))
                  .arg(page.seconds(page.settings.outputLength))
            color: Tone.textDim
            font.pixelSize: Tone.px(11)
        }

        InspectorSwitch {
            objectName: "speedPitchFollow"
            Layout.fillWidth: true
            text: qsTr("声音变调")
            checked: page.settings.pitchFollow === true
            onToggled: {
                page.configure("pitchFollow", checked)
                checked = Qt.binding(function() { return page.settings.pitchFollow === true })
            }
        }
    }

    SpeedSection {
        title: qsTr("曲线变速")
        group: "curveSpeed"

        Flow {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: page.presets

                delegate: ChoiceToggle {
                    required property var modelData

                    objectName: "speedPreset-" + modelData[0]
                    text: modelData[1]
                    chosen: page.preset === modelData[0]
                    onClicked: page.configure("preset", modelData[0])
                }
            }
        }

        SpeedCurve {
            visible: page.preset !== "none"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }

        RowLayout {
            visible: page.preset !== "none"
            Layout.fillWidth: true

            InspectorButton {
                objectName: "resetSpeedCurve"
                text: qsTr("↺ 重置")
                onClicked: Program.editor.resetSpeedCurve()
            }

            Item {
                Layout.fillWidth: true
            }

            InspectorButton {
                objectName: "addSpeedNode"
                text: qsTr("＋ 变速点")
                enabled: page.settings.inClip === true
                onClicked: Program.editor.addSpeedNode()
            }
        }
    }

    SpeedSection {
        title: qsTr("变速卡点")
        group: "beatSpeed"

        Flow {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: page.beatEffects

                delegate: ChoiceToggle {
                    required property var modelData

                    objectName: "beatEffect-" + modelData[0]
                    text: modelData[1]
                    chosen: String(page.settings.beatEffect || "none") === modelData[0]
                    onClicked: page.configure("beatEffect", modelData[0])
                }
            }
        }

        ChoiceButton {
            id: sourceButton
            objectName: "beatSource"
            Layout.fillWidth: true
            shown: page.sourceName
            onClicked: page.host.openBelow(sourceMenu, sourceButton)
        }

        ChoiceMenu {
            id: sourceMenu
            objectName: "beatSourceMenu"
            labels: [qsTr("自动选择音乐")].concat(page.musicSources.map(function(source) { return String(source.name) }))
            checks: [String(page.settings.beatSource || "") === ""].concat(page.musicSources.map(function(source) {
                return String(source.id) === String(page.settings.beatSource || "")
            }))
            onChosen: index => page.configure("beatSource", index === 0 ? "" : String(page.musicSources[index - 1].id))
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("节拍频率")
            }

            InspectorButton {
                objectName: "beatFrequency"
                Layout.fillWidth: true
                text: Number(page.settings.beatFrequency) === 2 ? qsTr("节拍 2") : qsTr("节拍 1")
                onClicked: page.configure("beatFrequency", Number(page.settings.beatFrequency) === 2 ? 1 : 2)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLabel {
                text: qsTr("变速速度")
            }

            Repeater {
                model: [qsTr("一般"), qsTr("稍快"), qsTr("最快")]

                delegate: ChoiceToggle {
                    required property int index
                    required property string modelData

                    objectName: "beatSpeed-" + index
                    Layout.fillWidth: true
                    text: modelData
                    chosen: Number(page.settings.beatSpeed) === index
                    onClicked: page.configure("beatSpeed", index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("效果强度")
            }

            NumberControl {
                objectName: "beatStrength"
                Layout.fillWidth: true
                from: 0
                to: 100
                inputValue: Math.round(Number(page.settings.beatStrength) || 0)
                onValueModified: page.configure("beatStrength", value)
            }
        }

        InspectorButton {
            objectName: "detectSpeedBeats"
            Layout.fillWidth: true
            text: qsTr("识别音乐并应用卡点")
            enabled: page.musicSources.length > 0
            onClicked: Program.editor.detectSpeedBeats()
        }
    }

    // A section of the speed settings: no switch and no header actions, usable while a clip
    // operation runs.
    component SpeedSection: FoldSection {
        host: page.host
        showSwitch: false
        showActions: false
        ignoreBusy: true
        controlsAvailable: page.editable
    }
}
