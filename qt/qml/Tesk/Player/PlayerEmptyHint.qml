import QtQuick
import Tesk
import "PlayerPicture.js" as PlayerPicture

// What an empty player says: how to begin, that the timeline is empty, or that only audio is on it.
Column {
    id: hint

    // A trim shows its frames in the player, which the hint must not cover.
    required property bool clipTrimming
    readonly property bool timelineHasItems: Program.editor.clipRows.count > 0 || Program.editor.musicRows.count > 0
                                             || Program.editor.textTrackRows.length > 0
    readonly property string kind: PlayerPicture.emptyHint(timelineHasItems, Program.editor.timelineDuration, Program.editor.ready)

    objectName: "playerEmptyHint"
    spacing: 18
    visible: !Program.editor.libraryPreviewActive && !Program.editor.busy && !Program.editor.playing && !clipTrimming
             && !Program.editor.assetPreviewActive && parent.height >= 160 && (!Program.editor.ready || Program.editor.timelineDuration === 0)

    Text {
        objectName: "playerEmptyGlyph"
        anchors.horizontalCenter: parent.horizontalCenter
        text: hint.kind === "audioOnly" ? "♫" : "▷"
        color: Tone.color("#4a635b")
        font.pixelSize: 64
    }

    Text {
        objectName: "playerEmptyTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        text: hint.kind === "audioOnly" ? qsTr("音频素材已加入时间线")
              : hint.kind === "emptyTimeline" ? qsTr("时间线为空") : qsTr("你的故事，从一段视频开始")
        color: Tone.color("#c8d0da")
        font.pixelSize: Tone.px(19)
    }

    Text {
        objectName: "playerEmptyText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: hint.kind === "audioOnly" ? qsTr("添加视频素材以预览画面")
              : hint.kind === "emptyTimeline" ? qsTr("添加素材到时间线，或撤销删除") : qsTr("导入素材 · 选择片段 · 导出作品")
        color: Tone.muted
    }
}
