pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "PlayerView.js" as PlayerView

// The player pane: header, resolution rulers, the canvas of the project's aspect with zoom,
// pan and the reduced-quality layer, and the control bar. Its state lives in the window so that
// menus, shortcuts and the native frame reach it. The picture itself goes on `previewCanvas`.
Rectangle {
    id: pane

    required property var window
    readonly property alias previewCanvas: pictureCanvas
    readonly property alias pictureViewport: pictureArea
    readonly property alias previewViewport: previewArea
    readonly property alias previewColumn: previewLayout
    readonly property alias playerControlBar: controlBar
    readonly property alias qualityMenu: qualityChoices
    readonly property alias playerZoomPopup: zoomPopup
    readonly property alias ratioMenu: ratioChoices
    readonly property alias customRatioDialog: ratioDialog
    readonly property alias fullscreenHud: hudPanel
    // The full-screen controls stay while the pointer is on them, their slider is held or a
    // display menu or the resolution dialog is open.
    readonly property bool holdsFullscreenControls: hudPanel.hovered || fullscreenSeekSlider.pressed
                                                    || qualityChoices.visible || zoomPopup.visible || ratioChoices.visible
                                                    || ratioDialog.visible
    readonly property bool fullscreen: window.playerFullscreen
    readonly property real columnMargin: fullscreen ? 0 : window.height < 700 ? 10 : 18
    readonly property var qualityNames: [qsTr("原画"), qsTr("清晰"), qsTr("流畅"), qsTr("低清")]

    objectName: "previewPane"
    color: fullscreen ? "black" : window.panelBackground
    radius: fullscreen ? 0 : window.panelRadius
    clip: !fullscreen

    // Presses on the player's own controls keep a library asset preview running.
    function keepsAssetPreviewAt(item, x, y) {
        var controls = [playerPlayPause, playerDisplayControls, sourcePreviewSeek, fullscreenSeekSlider,
                        qualityChoices.contentItem, zoomPopup.contentItem, ratioChoices.contentItem]
        for (var i = 0; i < controls.length; ++i) {
            var control = controls[i]
            if (control && control.visible && control.contains(control.mapFromItem(item, x, y)))
                return true
        }
        return false
    }

    function clampPan() {
        var pan = PlayerView.clampPan(window.playerPanX, window.playerPanY, window.playerZoom, pictureCanvas.width,
                                      pictureCanvas.height, previewArea.width, previewArea.height,
                                      previewArea.rulerLeft, previewArea.rulerTop)
        window.playerPanX = pan.x
        window.playerPanY = pan.y
    }

    // Ctrl zooms; without it a zoomed canvas pans and an unzoomed one lets the event pass on.
    MouseArea {
        objectName: "playerZoomWheel"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        z: 40
        onWheel: wheel => {
            if (wheel.modifiers & Qt.ControlModifier) {
                pane.window.playerZoom = PlayerView.wheelZoom(pane.window.playerZoom, wheel.angleDelta.y, wheel.pixelDelta.y)
                wheel.accepted = true
                pane.window.showFullscreenControls()
                return
            }
            var inViewport = previewArea.contains(mapToItem(previewArea, wheel.x, wheel.y))
            if (pane.window.playerZoom <= 1 || !inViewport) {
                wheel.accepted = false
                return
            }
            var sideways = (wheel.modifiers & (Qt.ShiftModifier | Qt.AltModifier)) !== 0
            var pan = PlayerView.wheelPan(wheel.angleDelta, wheel.pixelDelta, sideways)
            if (pan.horizontal)
                pane.window.playerPanX += pan.amount
            else
                pane.window.playerPanY += pan.amount
            pane.clampPan()
            wheel.accepted = true
        }
    }

    ColumnLayout {
        id: previewLayout
        objectName: "previewColumn"
        anchors.fill: parent
        anchors.margins: pane.columnMargin
        anchors.bottomMargin: pane.fullscreen ? 0 : 6
        spacing: pane.window.height < 700 ? 6 : 12

        PanelHeader {
            objectName: "playerHeader"
            visible: !pane.fullscreen
            Layout.fillWidth: true
            Layout.leftMargin: -pane.columnMargin
            Layout.rightMargin: -pane.columnMargin
            Layout.topMargin: -pane.columnMargin
            Layout.preferredHeight: 40

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12

                Text {
                    text: qsTr("播放器")
                    color: Tone.panelTitle
                    font.pixelSize: Tone.px(12)
                }

                Item {
                    Layout.fillWidth: true
                }

                Text {
                    objectName: "playerResolution"
                    text: Program.editor.canvasWidth + " × " + Program.editor.canvasHeight
                    color: pane.window.muted
                    font.pixelSize: Tone.px(10)
                }
            }
        }

        Item {
            id: previewArea

            readonly property real rulerThickness: pane.fullscreen ? 0 : 26
            readonly property real rulerLeft: rulerThickness
            readonly property real rulerTop: rulerThickness

            objectName: "playerViewport"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            onWidthChanged: Qt.callLater(pane.clampPan)
            onHeightChanged: Qt.callLater(pane.clampPan)

            // A click beside the canvas drops the selected faces and bodies too.
            MouseArea {
                objectName: "beautyEmptyPlayerArea"
                anchors.fill: parent
                enabled: pane.window.inspector.beautyPage && !Program.editor.playing && !Program.editor.assetPreviewActive
                onClicked: Program.editor.clearBeautySelection()
            }

            ResolutionRuler {
                objectName: "playerHorizontalRuler"
                x: previewArea.rulerLeft
                width: pictureArea.width
                height: previewArea.rulerThickness
                origin: pictureCanvas.x
                extent: pictureCanvas.width
                resolution: Program.editor.canvasWidth
            }

            ResolutionRuler {
                objectName: "playerVerticalRuler"
                vertical: true
                y: previewArea.rulerTop
                width: previewArea.rulerThickness
                height: pictureArea.height
                origin: pictureCanvas.y
                extent: pictureCanvas.height
                resolution: Program.editor.canvasHeight
            }

            Item {
                id: pictureArea
                objectName: "playerPictureViewport"
                x: previewArea.rulerLeft
                y: previewArea.rulerTop
                width: Math.max(0, previewArea.width - previewArea.rulerLeft)
                height: Math.max(0, previewArea.height - previewArea.rulerTop)
                clip: true

                PlayerCanvas {
                    id: pictureCanvas
                    window: pane.window
                    viewport: pictureArea
                }
            }

            PlayerEmptyHint {
                clipTrimming: pane.window.clipTrimming
                anchors.centerIn: parent
            }
        }

        Slider {
            id: sourcePreviewSeek
            objectName: "sourcePreviewSeek"
            Accessible.name: qsTr("素材预览进度")
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            visible: !pane.fullscreen && Program.editor.assetPreviewActive && pictureCanvas.media.stillImage !== true
            enabled: visible && Program.editor.sourcePlayer.seekable && to > 0
            from: 0
            to: Program.editor.sourcePlayer.duration > 0 ? Program.editor.sourcePlayer.duration : pictureCanvas.media.duration || 0
            onMoved: Program.editor.seekAssetPreview(Math.round(value))

            Binding on value {
                when: !sourcePreviewSeek.pressed
                value: Program.editor.sourcePlayer.position
            }
        }

        Item {
            id: controlBar

            readonly property real leftSpace: Math.max(0, playerPlayPause.x - 8)
            readonly property bool compactMeter: leftSpace < 232

            objectName: "playerControlBar"
            parent: pane.fullscreen ? hudPanel : previewLayout
            Layout.fillWidth: true
            Layout.preferredHeight: 36

            // In full screen the bar lives in the overlay; in the column the layout places it.
            Binding on x {
                when: pane.fullscreen
                value: 14
            }
            Binding on y {
                when: pane.fullscreen
                value: 54
            }
            Binding on width {
                when: pane.fullscreen
                value: hudPanel.width - 28
            }
            Binding on height {
                when: pane.fullscreen
                value: hudPanel.height - 64
            }

            Text {
                id: playerTime
                objectName: "playerTimelineTime"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: !pane.fullscreen ? 0 : controlBar.width < 500 ? 36 : controlBar.width < 780 ? 0 : 10
                width: Math.min(implicitWidth, Math.max(0, controlBar.leftSpace - (controlBar.compactMeter ? 28 : 90)))
                elide: Text.ElideRight
                text: Program.editor.assetPreviewActive
                      ? pane.window.time(Program.editor.sourcePlayer.position) + " / " + pane.window.time(pictureCanvas.media.duration || 0)
                      : pane.window.time(Program.editor.previewPosition) + " / " + pane.window.time(Program.editor.timelineDuration)
                color: pane.window.muted
                font.family: "Consolas"
                font.pixelSize: Tone.px(11)
            }

            StereoLevelMeter {
                id: levelMeter
                objectName: "audioLevelMonitor"
                anchors.left: playerTime.right
                anchors.leftMargin: 6
                anchors.bottom: playerTime.bottom
                compact: controlBar.compactMeter
                width: Math.min(implicitWidth, Math.max(0, controlBar.leftSpace - playerTime.width - 6))
                height: 30
                visible: width >= 17
                leftLevel: Program.editor.audioLevelLeft
                rightLevel: Program.editor.audioLevelRight
            }

            Button {
                id: playerPlayPause
                objectName: "playerPlayPauseButton"
                focusPolicy: Qt.NoFocus
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: 36
                height: 36
                enabled: (Program.editor.editing || Program.editor.assetPreviewActive || Program.editor.timelineDuration > 0) && !Program.editor.busy
                         && pictureCanvas.media.missing !== true
                text: Program.editor.playing ? "Ⅱ" : "▶"
                font.pixelSize: 22
                Accessible.name: Program.editor.playing ? qsTr("暂停") : qsTr("播放")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: Program.editor.togglePlayback()
                contentItem: Text {
                    text: playerPlayPause.text
                    font: playerPlayPause.font
                    color: playerPlayPause.enabled ? Tone.textBright : Tone.disabled
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 18
                    color: playerPlayPause.hovered ? Tone.field : "transparent"
                }
            }

            Row {
                id: playerDisplayControls

                readonly property real displayScale: pane.fullscreen ? 1
                    : Math.min(1, Math.max(0.35, (controlBar.width / 2 - 24) / Math.max(1, implicitWidth)))

                objectName: "playerDisplayControls"
                anchors.right: parent.right
                anchors.rightMargin: -6
                anchors.bottom: parent.bottom
                anchors.bottomMargin: pane.fullscreen ? -5 : 0
                spacing: 3
                transformOrigin: Item.BottomRight
                scale: displayScale

                component DisplayButton: ToolButton {
                    id: displayButton
                    focusPolicy: Qt.NoFocus
                    height: 28
                    leftPadding: 4
                    rightPadding: 4
                    font.pixelSize: Tone.px(10)
                    width: Math.max(28, displayMetrics.advanceWidth + 8)
                    TextMetrics {
                        id: displayMetrics
                        font: displayButton.font
                        text: displayButton.text
                    }
                    contentItem: Text {
                        text: displayButton.text
                        font: displayButton.font
                        color: Tone.toolText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 5
                        color: displayButton.hovered ? Tone.field : "transparent"
                    }
                }

                DisplayButton {
                    id: playerQualityButton
                    objectName: "playerQualityButton"
                    text: pane.qualityNames[pane.window.playerQuality] + "⌄"
                    onClicked: pane.window.openPlayerMenu(qualityChoices, playerQualityButton)
                }

                DisplayButton {
                    id: playerZoomButton
                    objectName: "playerZoomButton"
                    text: Math.round(pane.window.playerZoom * 100) + "%⌄"
                    onClicked: pane.window.openPlayerMenu(zoomPopup, playerZoomButton)
                }

                DisplayButton {
                    id: playerRatioButton
                    objectName: "playerRatioButton"
                    text: pane.window.playerRatioLabel + "⌄"
                    onClicked: pane.window.openPlayerMenu(ratioChoices, playerRatioButton)
                }

                DisplayButton {
                    id: playerFullscreenButton
                    objectName: "playerFullscreenButton"
                    width: 28
                    text: pane.fullscreen ? "⤡" : "⤢"
                    font.pixelSize: Tone.px(18)
                    ToolTip.visible: hovered
                    ToolTip.text: pane.fullscreen ? qsTr("退出全屏（Esc）") : qsTr("全屏播放")
                    onClicked: pane.window.togglePlayerFullscreen()
                }
            }
        }
    }

    // Full screen: a click on the picture brings the controls back.
    MouseArea {
        objectName: "fullscreenRevealArea"
        visible: pane.fullscreen
        anchors.fill: parent
        z: 20
        onClicked: pane.window.showFullscreenControls()
    }

    Rectangle {
        id: hudPanel
        objectName: "fullscreenControls"
        visible: pane.fullscreen && pane.window.fullscreenControlsShown
        z: 30
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(860, pane.width - 32)
        height: pane.width < 780 ? 168 : 116
        radius: 12
        color: Tone.color("#e6242930")
        border.width: 1
        border.color: Tone.color("#65717d")

        readonly property bool hovered: hudHover.hovered

        HoverHandler {
            id: hudHover
            onHoveredChanged: pane.window.showFullscreenControls()
        }

        // Dragging pauses playback and resumes it on release.
        TrackOptionSlider {
            id: fullscreenSeekSlider

            property bool resumePlayback: false

            objectName: "fullscreenSeekSlider"
            Accessible.name: qsTr("全屏播放进度")
            x: 14
            y: 12
            width: hudPanel.width - 28
            height: 28
            stepSize: 1
            from: 0
            to: Program.editor.assetPreviewActive ? Math.max(0, Program.editor.sourcePlayer.duration) : Program.editor.timelineDuration
            enabled: to > 0 && !Program.editor.busy && !(Program.editor.assetPreviewActive && pictureCanvas.media.stillImage === true)
            onPressedChanged: {
                pane.window.showFullscreenControls()
                if (pressed) {
                    resumePlayback = Program.editor.playing
                    if (resumePlayback)
                        Program.editor.togglePlayback()
                    return
                }
                if (!Program.editor.assetPreviewActive)
                    Program.editor.endPlayheadScrub()
                if (resumePlayback && !Program.editor.playing)
                    Program.editor.togglePlayback()
                resumePlayback = false
            }
            onMoved: {
                pane.window.showFullscreenControls()
                var time = Math.round(value)
                if (Program.editor.assetPreviewActive)
                    Program.editor.seekAssetPreview(time)
                else
                    Program.editor.scrubPlayhead(time)
            }

            Binding on value {
                when: !fullscreenSeekSlider.pressed
                value: Program.editor.assetPreviewActive ? Program.editor.sourcePlayer.position : Program.editor.previewPosition
            }
        }
    }

    PlayerRatioMenu {
        id: ratioChoices
        window: pane.window
        hoverAnchor: playerRatioButton
        onCustomRequested: ratioDialog.openWith(Program.editor.canvasWidth, Program.editor.canvasHeight)
    }

    CustomResolutionDialog {
        id: ratioDialog
        onClosed: pane.window.showFullscreenControls()
    }

    // Decodes the next still image into the shared cache before the playhead reaches it: same
    // decode size and options as the still preview, or the cache would not serve it.
    Image {
        objectName: "upcomingStillImage"
        visible: false
        source: Program.editor.upcomingStillImage
        asynchronous: true
        cache: true
        sourceSize.width: 2048
        sourceSize.height: 2048
        autoTransform: true
    }

    // The asset player draws into the asset video, except for an audio file, which has no picture.
    Binding {
        target: Program.editor.sourcePlayer
        property: "videoOutput"
        value: Program.editor.assetPreviewActive && pictureCanvas.media.audioOnly === true ? null : pictureCanvas.assetVideo
    }

    Component.onCompleted: {
        if (Program.editor.player)
            Program.editor.player.videoOutput = pictureCanvas.timelineVideo
    }

    DarkMenu {
        id: qualityChoices
        objectName: "playerQualityMenu"
        hoverAnchor: playerQualityButton
        onClosed: pane.window.showFullscreenControls()

        // By index, so a change of language renames the entries instead of making them anew.
        Instantiator {
            model: pane.qualityNames.length

            delegate: DarkMenuItem {
                id: qualityEntry

                required property int index

                objectName: "playerQuality-" + index
                text: pane.qualityNames[index]
                checkable: true
                checked: pane.window.playerQuality === index
                onTriggered: {
                    pane.window.playerQuality = index
                    checked = Qt.binding(function() { return pane.window.playerQuality === qualityEntry.index })
                }
            }

            onObjectAdded: (index, object) => qualityChoices.insertItem(index, object)
            onObjectRemoved: (index, object) => qualityChoices.removeItem(object)
        }
    }

    Popup {
        id: zoomPopup
        objectName: "playerZoomPopup"
        width: 210
        padding: 10
        enter: Transition {}
        exit: Transition {}
        onClosed: pane.window.showFullscreenControls()
        background: Rectangle {
            radius: 8
            color: Tone.panel
            border.color: Tone.lineSoft
        }

        PopupHoverGuard {
            popup: zoomPopup
            anchor: playerZoomButton
        }

        contentItem: Column {
            spacing: 5

            Text {
                text: qsTr("播放框缩放  %1%").arg(Math.round(pane.window.playerZoom * 100))
                color: Tone.textLight
                font.pixelSize: Tone.px(11)
            }

            TrackOptionSlider {
                objectName: "playerZoomSlider"
                width: parent.width
                from: PlayerView.minimumZoom
                to: PlayerView.maximumZoom
                value: pane.window.playerZoom
                onMoved: {
                    var zoom = PlayerView.sliderZoom(value)
                    if (zoom === 1)
                        value = 1
                    pane.window.playerZoom = zoom
                    value = Qt.binding(function() { return pane.window.playerZoom })
                }
            }
        }
    }
}
