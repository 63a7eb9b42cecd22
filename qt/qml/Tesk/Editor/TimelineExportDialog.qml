import QtQuick
import QtQuick.Controls
import Tesk
import "ExportOptions.js" as ExportOptions

// Exports the current timeline to up to four files that share one name and one folder. The
// controller checks the sign-in and validates; the dialog builds the option map, keeps the
// audio options consistent and waits for the check.
DarkDialog {
    id: dialog

    required property var host
    required property Item previewItem

    property var details: ({})
    property url folder
    property string outputName: ""
    property url previewSource
    // The grab result behind `previewSource`: its picture lives only as long as the result does,
    // and the body made again at the next opening loads the url once more.
    property var previewGrab: null
    property string notice: ""
    property bool capturing: false
    property bool submitted: false
    // Kept between openings: the dialog lives as long as its window.
    property var settings: ExportOptions.defaults()
    // The rates, bitrates and formats the export accepts.
    readonly property var optionTables: Program.editor.exportOptionTables()
    // Asked again whenever `settings` is replaced while shown, and at each opening.
    property var estimate: ({})
    property real settingLabelWidth: 100
    // Which option sections are unfolded, kept between openings like the options themselves.
    property var openSections: ({ video: true })

    function toggleSection(name) {
        var sections = Object.assign({}, openSections)
        sections[name] = !sections[name]
        openSections = sections
    }

    function widenSettingLabels(width) {
        settingLabelWidth = Math.max(settingLabelWidth, Math.min(Math.ceil(width), 210))
    }
    readonly property bool canStart: !Program.editor.exportVerifying && !Program.editor.exportJob.running
                                     && outputName.trim().length > 0 && ExportOptions.anySection(settings)

    function audioRates(format) { return ExportOptions.audioRates(optionTables, format) }
    function audioBits(format, rate) { return ExportOptions.audioBits(optionTables, format, rate) }
    function formatTime(milliseconds) { return ExportOptions.formatTime(milliseconds) }
    function sizeText(bytes) { return ExportOptions.sizeText(bytes) }
    function set(key, value) { settings = ExportOptions.set(optionTables, settings, key, value) }
    function refreshEstimate() { estimate = Program.editor.exportEstimate(settings) }

    function capture() {
        if (!opened || capturing || !previewItem)
            return
        capturing = true
        host.exportPreviewCapturing = true
        grabTurn.start()
    }

    function finishCapture() {
        capturing = false
        host.exportPreviewCapturing = false
    }

    function refreshPreview() {
        previewTimer.restart()
    }

    function chooseFolder() {
        folderPicker.open()
    }

    function start() {
        notice = ""
        submitted = Program.editor.exportTimeline(folder, outputName, settings) && Program.editor.exportVerifying
    }

    objectName: "timelineExportDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: qsTr("导出")
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    spacing: 0
    width: Math.min(1080, host.width - 32)
    height: Math.min(760, host.height - 32)
    footer: Item { implicitHeight: 0 }

    onAboutToShow: {
        details = Program.editor.exportDetails()
        folder = details.folder
        outputName = details.name
        set("frameRate", details.fps)
        refreshEstimate()
        notice = ""
        previewTimer.restart()
    }
    onSettingsChanged: {
        if (visible)
            refreshEstimate()
    }
    onClosed: {
        previewTimer.stop()
        if (submitted) {
            submitted = false
            Program.editor.cancelExportVerification()
        }
    }

    Timer {
        id: previewTimer
        interval: 100
        onTriggered: dialog.capture()
    }

    // One event-loop turn later, so the host has hidden its overlays before the grab.
    Timer {
        id: grabTurn
        interval: 0
        onTriggered: {
            var started = dialog.previewItem && dialog.previewItem.grabToImage(function(result) {
                dialog.previewGrab = result
                dialog.previewSource = result.url
                dialog.finishCapture()
            })
            if (!started)
                dialog.finishCapture()
        }
    }

    // A refusal for want of a sign-in ends with the sign-in.
    property bool signedIn: Program.editor.account ? Program.editor.account.loggedIn === true : false
    onSignedInChanged: {
        if (signedIn)
            notice = ""
    }

    Connections {
        target: Program.editor
        function onPreviewChanged() {
            if (dialog.opened && !previewTimer.running)
                previewTimer.start()
        }
        function onError(message) {
            if (dialog.opened)
                dialog.notice = Program.i18n.text(message)
        }
        function onTimelineExportStarted() {
            if (dialog.submitted) {
                dialog.submitted = false
                dialog.close()
            }
        }
        function onExportVerificationChanged() {
            if (!Program.editor.exportVerifying)
                dialog.submitted = false
        }
    }

    DarkFolderDialog {
        id: folderPicker
        title: qsTr("导出位置")
        currentFolder: dialog.folder
        onAccepted: dialog.folder = selectedFolder
    }

    // The body exists only while the dialog shows: hidden, its texts would be laid out again at
    // every language switch. What the user chose lives in the dialog's own properties above.
    Loader {
        objectName: "exportDialogBody"
        anchors.fill: parent
        active: dialog.visible
        Component.onCompleted: setSource(Qt.resolvedUrl("TimelineExportBody.qml"), { dialog: dialog })
    }
}
