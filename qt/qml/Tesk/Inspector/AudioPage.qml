pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The sound of the selected clip, or of several clips that share audio parameters: volume and
// fades, the processing switches, pitch, balance and channels on the basic sub-tab, the voice
// and effect presets on the other two. Every change is one key sent to the editor's audio
// settings; the page keeps no state of its own.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var values: host.soundValues
    readonly property bool soundShown: values.available === true && values.detached !== true
    readonly property bool controlsAvailable: !Program.editor.busy && Program.editor.selectionInfo.locked !== true
    readonly property int fadeMaximum: Math.max(0, Math.min(86400000, Math.round(Number(values.length) || 0)))
    readonly property int channelMode: Math.round(Number(values.channelMode) || 0)
    readonly property var channelLabels: [qsTr("无"), qsTr("将左侧声道填充到右侧声道"), qsTr("将右侧声道填充到左侧声道")]

    objectName: "audioClipInspector"
    spacing: 10

    function set(key, value) {
        var patch = {}
        patch[key] = value
        return Program.editor.setAudioSettings(patch)
    }

    Text {
        objectName: "audioUnavailable"
        visible: page.values.available !== true
        Layout.fillWidth: true
        text: qsTr("该素材没有音频")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.host.muted
        font.pixelSize: Tone.px(11)
    }

    InspectorButton {
        objectName: "restoreClipAudio"
        visible: !page.host.multiMode && page.values.available === true && page.values.detached === true
        enabled: page.controlsAvailable && !page.host.operationBusy
        Layout.fillWidth: true
        text: qsTr("恢复音频")
        onClicked: Program.editor.restoreClipAudio()
    }

    ColumnLayout {
        objectName: "audioBasicSections"
        visible: page.soundShown && page.host.audioTabIndex === 0
        Layout.fillWidth: true
        spacing: 10

        AudioSection {
            title: qsTr("基础")
            group: "audio:basic"
            showSwitch: false

            AudioNumber {
                label: qsTr("音量")
                propertyKey: "volumeDb"
                animation: true
                unit: "dB"
            }

            AudioNumber {
                label: qsTr("淡入时长")
                propertyKey: "fadeIn"
                to: page.fadeMaximum
                animation: true
                unit: "ms"
            }

            AudioNumber {
                label: qsTr("淡出时长")
                propertyKey: "fadeOut"
                to: page.fadeMaximum
                animation: true
                unit: "ms"
            }
        }

        AudioSection {
            title: qsTr("响度统一")
            group: "audio:normalize"
            switchKey: "normalizeEnabled"
            foldable: false
            showActions: false
        }

        AudioSection {
            title: qsTr("音频降噪")
            group: "audio:denoise"
            switchKey: "denoiseEnabled"
            foldable: false
            showActions: false
        }

        AudioSection {
            title: qsTr("人声美化")
            group: "audio:beautify"
            switchKey: "beautifyEnabled"
            showKeys: false

            AudioNumber {
                label: qsTr("美化强度")
                propertyKey: "beautifyAmount"
                unit: "%"
            }
        }

        AudioSection {
            title: qsTr("声音分离")
            group: "audio:separation"
            switchKey: "separationEnabled"
            showKeys: false

            FoldSection {
                host: page.host
                title: qsTr("人声分离")
                group: "audioVocalStem"
                showSwitch: false
                showActions: false
                controlsAvailable: page.controlsAvailable

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    InspectorButton {
                        objectName: "keepVocals"
                        Layout.fillWidth: true
                        text: qsTr("仅保留人声")
                        onClicked: Program.editor.separateSelectedAudio("vocals")
                    }

                    InspectorButton {
                        objectName: "keepAccompaniment"
                        Layout.fillWidth: true
                        text: qsTr("仅保留背景声")
                        onClicked: Program.editor.separateSelectedAudio("instrumental")
                    }
                }
            }
        }

        AudioSection {
            title: qsTr("变调")
            group: "audio:pitch"
            switchKey: "pitchEnabled"
            showKeys: false

            AudioNumber {
                label: qsTr("半音")
                propertyKey: "semitones"
            }

            AudioNumber {
                label: qsTr("音分")
                propertyKey: "cents"
            }
        }

        AudioSection {
            title: qsTr("立体声平衡")
            group: "audio:balance"
            switchKey: "panEnabled"
            showReset: false

            AudioNumber {
                label: qsTr("左 ↔ 右")
                propertyKey: "pan"
                animation: true
            }
        }

        AudioSection {
            title: qsTr("声道配置")
            group: "audio:channels"
            switchKey: "channelsEnabled"

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                ChoiceButton {
                    id: channelButton
                    objectName: "audioChannelMode"
                    Layout.fillWidth: true
                    shown: page.channelLabels[Math.max(0, Math.min(2, page.channelMode))]
                    onClicked: page.host.openBelow(channelMenu, channelButton)
                }

                KeyButton {
                    host: page.host
                    group: "audio:channelMode"
                }

                ChoiceMenu {
                    id: channelMenu
                    objectName: "audioChannelMenu"
                    labels: page.channelLabels
                    checks: page.channelLabels.map(function(label, index) { return index === page.channelMode })
                    onChosen: index => page.set("channelMode", index)
                }
            }
        }
    }

    SoundPresetGrid {
        kind: "voice"
        visible: page.soundShown && page.host.audioTabIndex === 1
    }

    SoundPresetGrid {
        kind: "effect"
        visible: page.soundShown && page.host.audioTabIndex === 2
    }

    // The catalogue's voice or effect presets, the applied one marked; activating one applies it
    // to the selected clip.
    component SoundPresetGrid: ColumnLayout {
        id: grid

        property string kind: "voice"

        Layout.fillWidth: true
        spacing: 0

        ResourceSections {
            objectName: "soundPresets-" + grid.kind
            Layout.fillWidth: true
            host: page.host
            kind: "audiopreset"
            subtype: grid.kind
            selectedResourceId: {
                var id = grid.kind === "voice" ? page.values.voiceResource : page.values.effectResource
                return id === undefined || id === null ? "" : String(id)
            }
            onActivated: resourceId => Program.editor.applyResource(resourceId)
        }
    }

    // A section of the audio settings: its switch shows the switch key when it is exactly true
    // and sends the new state.
    component AudioSection: FoldSection {
        property string switchKey: ""

        host: page.host
        sectionEnabled: switchKey === "" || page.values[switchKey] === true
        controlsAvailable: page.controlsAvailable
        onToggled: value => {
            if (switchKey !== "")
                page.set(switchKey, value)
        }
    }

    // One number of the audio settings (rounded, missing as 0; a dash while the selected clips
    // differ), written as a one-key patch; a keyframed setting has its key button. Its label names
    // a duration ("Fade-in duration") and gets the room of a longer word, on two lines if need be.
    component AudioNumber: NumberControl {
        objectName: "audio-" + propertyKey
        host: page.host
        labelWidth: 80
        keyframeGroup: "audio:" + propertyKey
        animation: false
        inputValue: Math.round(Number(page.values[propertyKey]) || 0)
        mixed: (page.values.mixed || []).indexOf(propertyKey) >= 0
        onValueModified: page.set(propertyKey, value)
    }
}
