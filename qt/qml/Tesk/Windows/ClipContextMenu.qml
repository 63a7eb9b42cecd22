pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "../Timeline/TimelineColors.js" as TimelineColors

// The context menu of a video or music clip on the timeline. Its selection verbs act on the
// controller's selection, which the right press has already made to include the clip; each
// entry is enabled only while its action can run.
DarkMenu {
    id: menu

    required property var window
    required property var dialogs
    property string targetId: ""
    property bool targetAudio: false
    property bool targetMissing: false
    readonly property var capabilities: Program.editor.toolCapabilities
    readonly property var info: Program.editor.selectionInfo
    readonly property bool editable: capabilities.editable === true && info.count > 0
    readonly property var labelColors: TimelineColors.clipLabels
    readonly property bool operationShown: window.selectedOperationHint()

    objectName: "clipContextMenu"
    onAboutToShow: targetMissing = Program.editor.toolCapabilities.missing === true

    // Sub-menus take the enabled state of their menu.
    delegate: DarkMenuItem {
        layoutVisible: subMenu === null || (subMenu as DarkMenu)?.layoutVisible !== false
        enabled: subMenu === null || subMenu.enabled
    }

    function verb(name, value) {
        if (value === undefined)
            Program.editor.selectionAction(name)
        else
            Program.editor.selectionAction(name, value)
    }

    function can(name) {
        return Program.editor.selectionActionAvailable(name)
    }

    // The target's row, looked up again when the entry is chosen.
    function targetRow() {
        if (targetAudio) {
            var music = Program.editor.musicRows
            for (var i = 0; i < music.count; ++i) {
                var row = music.clipAt(i)
                if (row.id === targetId)
                    return row
            }
            return null
        }
        var index = Program.editor.clipRows.rowOf(targetId)
        return index >= 0 ? Program.editor.clipRows.clipAt(index) : null
    }

    function mention() {
        var row = targetRow()
        if (row)
            Program.editor.agent.mention("clip", row.id, row.name || row.id)
    }

    component Separator: MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Tone.controlHover
        }
    }

    // Shown only while a selected clip has a background operation.
    component OperationEntry: DarkMenuItem {
        required property bool processing

        text: processing ? qsTr("取消所选素材的操作") : qsTr("清除操作提示")
        onTriggered: Program.editor.cancelSelectedOperations()
    }

    Item {
        objectName: "clipLabelColors"
        implicitWidth: 260
        implicitHeight: 42
        width: Math.max(260, menu.width - 12)
        height: 42

        Row {
            anchors.centerIn: parent
            spacing: 5

            Repeater {
                model: menu.labelColors

                Rectangle {
                    required property string modelData
                    required property int index
                    readonly property var current: (Program.editor.clipLabelColors || {})[menu.targetId]

                    objectName: "clipLabelColor-" + index
                    width: 26
                    height: 26
                    radius: 5
                    color: modelData === "" ? Tone.fieldHover : modelData
                    border.color: current !== undefined && current === modelData ? "white" : Tone.color("#73808d")
                    border.width: 1
                    enabled: menu.editable
                    opacity: enabled ? 1 : 0.45

                    Text {
                        anchors.centerIn: parent
                        visible: parent.modelData === ""
                        text: "↺"
                        color: Tone.text
                        font.pixelSize: Tone.px(13)
                    }

                    TapHandler {
                        onTapped: {
                            Program.editor.setClipLabelColor(menu.targetId, parent.modelData)
                            menu.close()
                        }
                    }
                }
            }
        }
    }

    DarkMenuItem {
        objectName: "mentionTimelineClip"
        text: qsTr("在剪辑助手中提及")
        onTriggered: menu.mention()
    }

    DarkMenuItem {
        objectName: "copyTimelineClips"
        text: qsTr("复制    Ctrl+C")
        enabled: menu.can("copy")
        onTriggered: menu.verb("copy")
    }

    DarkMenuItem {
        objectName: "cutTimelineClips"
        text: qsTr("剪切    Ctrl+X")
        enabled: menu.editable && menu.can("cut")
        onTriggered: menu.verb("cut")
    }

    DarkMenuItem {
        objectName: "copyClipProperties"
        text: qsTr("复制属性    Ctrl+Shift+C")
        enabled: menu.can("copyProperties")
        onTriggered: menu.verb("copyProperties")
    }

    DarkMenuItem {
        objectName: "pasteClipProperties"
        text: qsTr("粘贴属性")
        enabled: menu.editable && Program.editor.canPasteProperties && menu.can("pasteProperties")
        onTriggered: menu.verb("pasteProperties")
    }

    DarkMenuItem {
        objectName: "deleteTimelineClips"
        text: qsTr("删除    Backspace / Delete")
        enabled: menu.editable && menu.can("delete")
        onTriggered: menu.verb("delete")
    }

    Separator {}

    DarkMenu {
        objectName: "clipBasicEditMenu"
        title: qsTr("基础编辑")

        DarkMenuItem {
            objectName: "freezeTimelineClip"
            text: qsTr("定格")
            enabled: menu.capabilities.freeze === true
            onTriggered: Program.editor.timelineAction("freeze")
        }

        DarkMenuItem {
            objectName: "reverseTimelineClip"
            text: qsTr("倒放")
            enabled: menu.capabilities.singleMotion === true
            onTriggered: Program.editor.timelineAction("reverse")
        }

        DarkMenuItem {
            objectName: "mirrorTimelineClip"
            text: qsTr("镜像")
            enabled: menu.capabilities.video === true
            onTriggered: Program.editor.timelineAction("mirror")
        }

        DarkMenuItem {
            objectName: "rotateTimelineClip"
            text: qsTr("旋转")
            enabled: menu.capabilities.video === true
            onTriggered: Program.editor.timelineAction("rotate")
        }
    }

    DarkMenuItem {
        objectName: "recognizeClipSubtitles"
        text: qsTr("识别字幕")
        enabled: Program.editor.canRecognizeSubtitles && Program.editor.canRecognizeClipSubtitles(menu.targetId, menu.targetAudio)
        onTriggered: Program.editor.recognizeSubtitles(false, menu.targetId, menu.targetAudio)
    }

    DarkMenu {
        objectName: "clipSeparationMenu"
        title: qsTr("声音分离")

        DarkMenu {
            objectName: "clipVocalSeparationMenu"
            title: qsTr("人声分离")

            DarkMenuItem {
                objectName: "keepVocals"
                text: qsTr("仅保留人声")
                enabled: Program.editor.canSeparateSelection
                onTriggered: Program.editor.separateSelectedAudio("vocals")
            }

            DarkMenuItem {
                objectName: "keepInstrumental"
                text: qsTr("仅保留背景声 / 伴奏")
                enabled: Program.editor.canSeparateSelection
                onTriggered: Program.editor.separateSelectedAudio("instrumental")
            }

            OperationEntry {
                objectName: "vocalSeparationOperation"
                layoutVisible: menu.operationShown
                processing: menu.info.processing === true
            }
        }

        DarkMenu {
            id: stemMenu
            objectName: "clipStemMenu"
            title: qsTr("提取声部")

            // The stem options carry translated labels: they are asked again when the language
            // changes, and the entries, by index, keep while their number holds.
            readonly property var options: {
                void Program.i18n.language
                return Program.editor.musicStemOptions()
            }

            Instantiator {
                model: stemMenu.options.length

                DarkMenuItem {
                    required property int index
                    readonly property var option: stemMenu.options[index] || []

                    objectName: "extractStem-" + option[0]
                    text: option[1] || ""
                    enabled: Program.editor.canSeparateSelection
                    onTriggered: Program.editor.extractSelectedStem(option[0])
                }

                onObjectAdded: (index, object) => stemMenu.insertItem(index, object)
                onObjectRemoved: (index, object) => stemMenu.removeItem(object)
            }

            OperationEntry {
                objectName: "stemOperation"
                layoutVisible: menu.operationShown
                processing: menu.info.processing === true
            }
        }
    }

    DarkMenuItem {
        objectName: "detachClipAudio"
        text: qsTr("分离音频    Ctrl+Shift+S")
        enabled: menu.editable && menu.info.videoCount > 0 && menu.info.volumeSupported === true
                 && menu.can("detachAudio")
        onTriggered: menu.verb("detachAudio")
    }

    Separator {}

    DarkMenuItem {
        objectName: "createCompound"
        text: qsTr("新建复合片段（子草稿）    Alt+G")
        enabled: menu.editable
        onTriggered: Program.editor.createCompound()
    }

    DarkMenuItem {
        objectName: "dissolveCompound"
        text: qsTr("解除复合片段    Alt+Shift+G")
        layoutVisible: menu.capabilities.compound === true
        enabled: menu.editable
        onTriggered: Program.editor.dissolveCompound()
    }

    DarkMenuItem {
        objectName: "openCompound"
        text: qsTr("打开复合片段")
        layoutVisible: menu.capabilities.compound === true
        enabled: menu.editable && menu.capabilities.compound === true
        onTriggered: Program.editor.openCompound()
    }

    DarkMenuItem {
        objectName: "groupClips"
        text: qsTr("创建组合")
        enabled: menu.editable && menu.info.count > 1 && menu.can("group")
        onTriggered: menu.verb("group")
    }

    DarkMenuItem {
        objectName: "ungroupClips"
        text: qsTr("解除组合")
        layoutVisible: menu.info.grouped === true
        enabled: menu.editable && menu.can("ungroup")
        onTriggered: menu.verb("ungroup")
    }

    Separator {}

    DarkMenuItem {
        objectName: "exportSelectedClips"
        text: qsTr("导出所选片段…")
        layoutVisible: !menu.targetAudio
        enabled: !Program.editor.exportJob.running
        onTriggered: menu.dialogs.selectionExport.open()
    }

    DarkMenuItem {
        objectName: "exportSelectedAudio"
        text: qsTr("导出所选音频…")
        layoutVisible: menu.info.audioCount === 1 && menu.info.videoCount === 0
        enabled: !Program.editor.busy && !Program.editor.recording && !Program.editor.exportJob.running && !menu.targetMissing
        onTriggered: menu.dialogs.selectionAudioExport.open()
    }

    DarkMenuItem {
        objectName: "disableTimelineClips"
        text: qsTr("停用 / 启用片段    V")
        enabled: menu.editable && menu.can("disable")
        onTriggered: menu.verb("disable")
    }

    DarkMenuItem {
        objectName: "replaceTimelineClip"
        text: qsTr("替换片段…")
        enabled: menu.editable && menu.can("replace")
        onTriggered: menu.dialogs.replacement.open()
    }

    DarkMenu {
        objectName: "clipLutMenu"
        title: "LUT"
        enabled: menu.editable && menu.info.videoCount === 1 && menu.info.audioCount === 0

        DarkMenuItem {
            objectName: "removeClipLut"
            text: qsTr("无")
            checkable: true
            checked: menu.capabilities.lut !== true
            // The tick shows what the clip has, not what was clicked.
            onTriggered: {
                checked = Qt.binding(function() { return menu.capabilities.lut !== true })
                Program.editor.applyLut([], "", true)
            }
        }

        DarkMenuItem {
            objectName: "importClipLut"
            text: qsTr("导入…")
            checkable: true
            checked: menu.capabilities.lut === true
            onTriggered: {
                checked = Qt.binding(function() { return menu.capabilities.lut === true })
                menu.dialogs.lut.open()
            }
        }
    }

    DarkMenuItem {
        objectName: "relinkTimelineClip"
        text: qsTr("链接媒体…")
        enabled: menu.info.count === 1 && menu.targetMissing && menu.can("relink")
        onTriggered: menu.dialogs.link.open()
    }

    DarkMenuItem {
        objectName: "revealTimelineSource"
        text: qsTr("打开文件所在位置")
        enabled: menu.info.count === 1 && menu.can("reveal")
        onTriggered: menu.verb("reveal")
    }
}
