import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 1200
    height: 820

    Item {
        id: host
        width: 1200
        height: 820
        property bool exportPreviewCapturing: false
        property int grabs: 0
        onExportPreviewCapturingChanged: {
            if (exportPreviewCapturing)
                ++grabs
        }
    }

    Rectangle {
        id: canvas
        width: 160
        height: 90
        color: "#3060a0"
    }

    TimelineExportDialog {
        id: dialog
        host: host
        previewItem: canvas
        property var capturingAtResult: []
        onPreviewSourceChanged: capturingAtResult.push(host.exportPreviewCapturing)
    }

    TestCase {
        name: "ExportDialog"
        when: windowShown

        function init() {
            editor.reset()
            host.grabs = 0
            dialog.submitted = false
        }

        function cleanup() {
            if (dialog.visible) {
                dialog.close()
                tryCompare(dialog, "visible", false)
            }
        }

        function named(name) {
            return Find.child(dialog, name)
        }

        function openDialog() {
            dialog.open()
            tryCompare(dialog, "opened", true)
            tryVerify(function() { return !dialog.capturing && host.grabs > 0 }, 60000)
        }

        function test_openingReadsDetailsAndResetsTheFrameRate() {
            dialog.set("gif", true)
            dialog.set("frameRate", 60)
            editor.answer("exportDetails", { timeline: "主线", name: "片子", folder: "file:///tmp/a%20b", duration: 3725000,
                                             fps: 23.976 })
            openDialog()
            compare(dialog.outputName, "片子")
            compare(dialog.settings.frameRate, 23.976)
            compare(dialog.settings.gif, true, "other choices stay between openings")
            compare(named("exportOutputName").text, "片子")
            compare(named("exportFolderButton").text, "/tmp/a b")
            compare(named("exportTimelineName").text, "主线")
            compare(named("exportPreviewTime").text, "00:00:00 / 01:02:05")
            compare(named("exportFrameRate").currentText, "23.976 fps")
            dialog.set("gif", false)
        }

        // The playhead is set while the dialog still has no duration; the handle follows the
        // label from the first frame of the opening.
        function test_previewHandleStartsAtThePlayhead() {
            dialog.details = ({})
            editor.timelinePosition = 8000
            editor.answer("exportDetails", { timeline: "主线", name: "片子", folder: "file:///tmp", duration: 25000,
                                             fps: 30 })
            openDialog()
            var seek = named("exportPreviewSeek")
            compare(named("exportPreviewTime").text, "00:00:08 / 00:00:25")
            compare(seek.value, 8000)
            fuzzyCompare(seek.visualPosition, 0.32, 0.001)
            editor.timelinePosition = 20000
            compare(seek.value, 20000, "the handle goes on following the playhead")
        }

        function test_estimateFollowsSettings() {
            editor.answer("exportEstimate", { durationMs: 3725000, bytes: 1.5 * 1073741824, seconds: 12 })
            openDialog()
            compare(named("exportEstimate").text, "时长 01:02:05 · 预计大小 1.50 GB · 预计耗时 12 秒")
            var before = editor.callsOf("exportEstimate").length
            dialog.set("videoCodec", "hevc")
            compare(editor.callsOf("exportEstimate").length, before + 1)
            compare(editor.callsOf("exportEstimate")[before].args[0].videoCodec, "hevc")
            dialog.set("videoCodec", "h264")
        }

        function test_startWhileCheckPending() {
            openDialog()
            var start = named("startTimelineExport")
            verify(start.enabled)
            compare(start.text, "导出")
            editor.answer("exportTimeline", true)
            mouseClick(start)
            var call = editor.callsOf("exportTimeline")[0]
            compare(call.args[1], "作品")
            compare(Object.keys(call.args[2]).length, 17)
            verify(dialog.submitted)
            compare(start.text, "正在验证登录…")
            verify(!start.enabled)
            // The check ends without an export: back to ready, still open.
            editor.exportVerifying = false
            editor.exportVerificationChanged()
            verify(!dialog.submitted)
            verify(dialog.opened)
            compare(start.text, "导出")
        }

        function test_startDisabled_data() {
            return [
                { tag: "name of spaces", name: "   ", sections: true },
                { tag: "all sections off", name: "片子", sections: false },
            ]
        }

        function test_startDisabled(data) {
            openDialog()
            dialog.outputName = data.name
            if (!data.sections)
                dialog.set("video", false)
            verify(!named("startTimelineExport").enabled)
            dialog.set("video", true)
        }

        function test_errorFillsTheNoticeAndKeepsTheDialog() {
            editor.error("早前的错误")
            openDialog()
            compare(dialog.notice, "", "an error while closed is not shown")
            editor.error("目标文件已存在，请选择新的文件名。")
            compare(named("exportNotice").text, "目标文件已存在，请选择新的文件名。")
            verify(dialog.opened)
        }

        function test_signingInEndsTheNoticeThatAskedForIt() {
            editor.account.loggedIn = false
            editor.account.changed()
            openDialog()
            editor.error("请先登录")
            compare(named("exportNotice").text, "请先登录")
            editor.account.loggedIn = true
            editor.account.changed()
            compare(dialog.notice, "")
            verify(named("exportNotice").text !== "请先登录")
            editor.account.loggedIn = false
            editor.account.changed()
        }

        function test_exportStartedClosesOnlyWhenSubmitted() {
            openDialog()
            editor.timelineExportStarted()
            verify(dialog.opened, "not submitted: stays open")
            editor.answer("exportTimeline", true)
            dialog.start()
            editor.timelineExportStarted()
            tryCompare(dialog, "visible", false)
            verify(!dialog.submitted)
            compare(editor.callsOf("cancelExportVerification").length, 0)
        }

        function test_closingWhileVerifyingCancelsOnce() {
            openDialog()
            editor.answer("exportTimeline", true)
            dialog.start()
            mouseClick(named("cancelTimelineExport"))
            tryCompare(dialog, "visible", false)
            compare(editor.callsOf("cancelExportVerification").length, 1)
            verify(!dialog.submitted)
        }

        function test_burstOfPreviewChangesGivesOneGrab() {
            openDialog()
            compare(host.grabs, 1)
            dialog.capturingAtResult = []
            for (var i = 0; i < 5; ++i)
                editor.previewChanged()
            tryVerify(function() { return host.grabs === 2 && !dialog.capturing }, 60000)
            wait(250)
            compare(host.grabs, 2)
            compare(dialog.capturingAtResult, [true])
            verify(!host.exportPreviewCapturing)
        }

        function test_formatSwitchCorrectsTheRate() {
            dialog.set("audio", true)
            dialog.set("audioFormat", "wav")
            dialog.set("audioRate", 192000)
            openDialog()
            compare(dialog.settings.audioRate, 192000)
            dialog.set("audioFormat", "flac")
            compare(dialog.settings.audioRate, 192000)
            verify(!named("exportAudioBitrate").enabled)
            dialog.set("audioFormat", "mp3")
            compare(dialog.settings.audioRate, 48000)
            verify(named("exportAudioBitrate").enabled)
            dialog.set("audio", false)
            verify(!named("exportAudioBitrate").enabled, "a section that is off disables its rows")
        }
    }
}
