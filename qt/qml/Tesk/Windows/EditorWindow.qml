import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Editor/EditorLayout.js" as EditorLayout
import "../Editor/EditorText.js" as EditorText
import "../Player/PlayerView.js" as PlayerView
import "EditorKeys.js" as EditorKeys
import "WindowFonts.js" as WindowFonts

// The editor window of an open project: its own frame and title bar, the four panels in the
// split view or a custom layout, drawers for small windows, the agent dock and the status bar.
// One window lives for the whole run; layout and proportions stay in it and are never stored.
ApplicationWindow {
    id: window

    objectName: "editorWindow"
    width: 1360
    height: 920
    minimumWidth: 480
    minimumHeight: 420
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowCloseButtonHint
    title: Program.editor.projectName + (Program.editor.dirty ? " *" : "") + " — Tesk"
    color: Tone.backdrop
    font.pixelSize: Tone.px(13)
    font.family: fontFamily(Program.i18n.language)
    // Right-to-left languages read the window from the right; the player and the timeline keep
    // time running left to right (below).
    LayoutMirroring.enabled: Program.i18n.rightToLeft
    LayoutMirroring.childrenInherit: true

    // A window takes a copy of the palette it is given: a change of theme gives it again.
    palette: themePalette
    readonly property DarkPalette themePalette: DarkPalette {
        onChanged: window.palette = window.themePalette
    }

    readonly property color accent: Tone.accent
    readonly property color muted: Tone.muted
    readonly property color panelBackground: Tone.panelDeep
    readonly property real panelRadius: 10
    readonly property real moduleGap: EditorLayout.moduleGap(width, height)
    readonly property bool narrowWindow: EditorLayout.narrow(width, height)
    readonly property bool compactWindow: EditorLayout.compact(width, height)
    property int layoutMode: 0
    property var panelFractions: EditorLayout.defaultFractions.slice()
    property real timelineFraction: EditorLayout.defaultTimelineFraction
    readonly property real agentCollapsedWidth: EditorLayout.agentCollapsedWidth
    property real agentPreferredWidth: 360
    readonly property real agentMaximumWidth: EditorLayout.agentMaximumWidth(width)
    readonly property var backend: Program.editor
    // The timeline's view state lives in `viewState`; the window answers for it.
    readonly property alias emptyTimeline: viewState.emptyTimeline
    readonly property bool selectedTrackLocked: Program.editor.selectionInfo.locked === true
    readonly property bool transitionSelected: Boolean(Program.editor.selectedTransition.id)
    property alias keySelectionClip: viewState.keySelectionClip
    property alias keySelectionTime: viewState.keySelectionTime
    // Read from the one row of the clip, again whenever the clip list changes.
    readonly property int keySelectionIndex: {
        if (!keySelectionClip)
            return -1
        void Program.editor.clipRows.revision
        var row = Program.editor.clipRows.rowOf(keySelectionClip)
        return row >= 0 && EditorText.hasKeyframeAt(Program.editor.clipRows.clipAt(row), keySelectionTime) ? row : -1
    }
    property alias clipTrimming: viewState.clipTrimming
    property alias clipTrimPreview: viewState.clipTrimPreview
    readonly property alias timelineExtent: viewState.timelineExtent
    property alias keyboardSeeking: viewState.keyboardSeeking
    readonly property bool frameStepEnabled: shortcuts.live.frameForward === true
    readonly property bool libraryFocused: libraryPanel.activeFocus
    property bool exportPreviewCapturing: false
    property alias activeEffectStrip: viewState.activeEffectStrip
    // The text-editing guard of the window-wide shortcuts.
    readonly property bool editingMusicText: activeFocusItem instanceof TextInput || activeFocusItem instanceof TextEdit
                                             || assetBrowser.contextDialogOpen || clipTrimming || trackOptions.visible
                                             || titleBar.projectNameField.activeFocus || inspector.editingText
                                             || playerPanel.customRatioDialog.visible || clipDialogs.anyVisible
                                             || (activeFocusItem !== null
                                                 && activeFocusItem.objectName.indexOf("timelineRename-") === 0)

    // Player view: zoom and pan of the canvas, preview quality (the menu bar copies a changed
    // preference in), full screen with its auto-hiding controls.
    property real playerZoom: 1
    property real playerPanX: 0
    property real playerPanY: 0
    property int playerQuality: Program.editor.preferences.values.previewQuality || 0
    property bool playerFullscreen: false
    property bool fullscreenControlsShown: false
    property int playerPreviousVisibility: Window.Windowed
    // The stored label of the canvas aspect, in the interface's language.
    readonly property string playerRatioLabel: Program.editor.projectInfo.ratioLabel ? qsTr(Program.editor.projectInfo.ratioLabel)
                                                                             : qsTr("适应")
    // Timeline view settings; the menu bar copies changed preferences in.
    property alias pixelsPerSecond: viewState.pixelsPerSecond
    property alias trackHeightScale: viewState.trackHeightScale
    property alias waveformRatio: viewState.waveformRatio
    property alias horizontalScrollSpeed: viewState.horizontalScrollSpeed
    property alias verticalScrollSpeed: viewState.verticalScrollSpeed
    // A fit of the whole content is owed once the timeline view can be measured.
    property alias initialFitPending: viewState.initialFitPending

    readonly property alias exportDialog: timelineExportDialog

    readonly property alias assetBrowser: libraryPanel.browser
    readonly property alias inspector: inspectorPanel.inspector
    readonly property alias agentSidebar: agentDock
    readonly property alias editorMenus: titleBar.editorMenus
    readonly property alias projectNameField: titleBar.projectNameField
    readonly property alias topToasts: toastStack
    readonly property alias timelineCanvas: timelineContent.canvas
    readonly property alias trackOptions: timelineContent.trackOptions
    readonly property alias clipGhost: clipGhost
    readonly property alias keyframeMenu: keyframeMenu
    readonly property alias clipMenu: clipMenu
    readonly property alias clipDialogs: clipDialogs
    readonly property alias shortcuts: shortcuts
    readonly property alias importDialog: shortcuts.importDialog
    readonly property alias openDialog: shortcuts.openDialog

    function fontFamily(language) {
        return WindowFonts.family(language, Qt.platform.os)
    }

    function clampPlayerPan() {
        playerPanel.clampPan()
    }

    function togglePlayerFullscreen() {
        if (playerFullscreen) {
            playerFullscreen = false
            visibility = playerPreviousVisibility
        } else {
            playerPreviousVisibility = visibility
            playerFullscreen = true
            showFullScreen()
        }
    }

    function showFullscreenControls() {
        if (!playerFullscreen)
            return
        fullscreenControlsShown = true
        fullscreenHide.restart()
    }

    // Opens a display menu at its button, or closes it when it is open.
    function openPlayerMenu(popup, button) {
        if (popup.visible) {
            popup.close()
            return
        }
        popup.parent = button
        popup.modal = false
        popup.closePolicy = Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        placePlayerMenu(popup, button)
        popup.open()
        Qt.callLater(placePlayerMenu, popup, button)
        showFullscreenControls()
    }

    function placePlayerMenu(popup, button) {
        var corner = button.mapToItem(contentItem, 0, 0)
        var place = PlayerView.menuPlacement(corner.x, corner.y, button.height, popup.width, popup.height, width, height,
                                             playerFullscreen)
        popup.x = place.x
        popup.y = place.y
    }

    function applyPlayerRatio(ratio, label) {
        Program.editor.configureTimeline({ ratio: ratio, ratioLabel: label })
    }

    function time(ms) {
        return EditorText.time(ms)
    }

    // Holds the thumbnail and waveform scheduler off while the timeline scrolls or zooms.
    function holdTimelineWork() {
        Program.editor.timelineMedia.interacting = true
        settleTimelineWork.restart()
    }

    function applyInitialFit() {
        timelineCanvas.applyInitialFit()
    }

    // A project of text clips only gets its fit too.
    function initializeTextOnlyView() {
        // The asset list arrives with the library; until then no asset is known.
        var assets = Program.editor.assets || []
        if (!visible || !Program.editor.editing || assets.length > 0 || Program.editor.textClips.length === 0)
            return
        initialFitPending = true
        Qt.callLater(applyInitialFit)
        timelineCanvas.requestVisibleRange()
    }

    function enterProjectView() {
        if (Program.editor.contentDuration <= 0) {
            initialFitPending = false
            pixelsPerSecond = 80
            timelineCanvas.view.contentX = 0
            timelineCanvas.view.contentY = 0
        } else {
            applyInitialFit()
        }
        timelineCanvas.requestVisibleRange()
    }

    // The view settings are stored as preferences; a value the store already holds is not written again.
    function storePreference(key, value) {
        var stored = Program.editor.preferences.values[key]
        if (stored === undefined || Math.abs(stored - value) > 0.0000001)
            Program.editor.preferences.setValue(key, value)
    }

    function showToast(message) {
        toastStack.show(message)
    }

    function toggleMaximized() {
        if (titleBar.maximizeButton.maximized)
            showNormal()
        else
            showMaximized()
    }

    function openAssetsDrawer() {
        assetsDrawer.open()
    }

    function openSettingsDrawer() {
        settingsDrawer.open()
    }

    function selectKey(clip, at) {
        viewState.selectKey(clip, at)
    }

    function keyShortcut(action) {
        if (keySelectionIndex < 0)
            return false
        var done = Program.editor.keyframeAction(keySelectionIndex, keySelectionTime, action)
        if (done && action === "delete")
            selectKey("", -1)
        return done
    }

    // One frame back (-1) or on (+1), keeping the playhead in view.
    function stepTimelineFrame(direction) {
        keyboardSeeking = true
        timelineCanvas.hoverAxis.hoverSeek.stop()
        Program.editor.seekTimeline(EditorKeys.frameStepTarget(Program.editor.timelinePosition, Program.editor.frameRate, direction))
        var view = timelineCanvas.view
        var left = EditorKeys.keepInView(Program.editor.timelinePosition, timelineExtent, view.contentWidth, view.contentX,
                                         view.width)
        if (left >= 0)
            view.contentX = left
    }

    function operationPrefix(clipId) {
        return EditorText.operationPrefix(Program.editor.clipOperations[clipId])
    }

    // Opens the clip menu at a point of `item` (a clip's drag area) for the clip it stands on.
    function openClipMenu(item, x, y) {
        var rows = item.audioClip ? Program.editor.musicRows : Program.editor.clipRows
        var row = item.clipIndex >= 0 && item.clipIndex < rows.count ? rows.clipAt(item.clipIndex) : null
        clipMenu.targetId = row ? row.id : ""
        clipMenu.targetAudio = item.audioClip === true
        var point = item.mapToItem(Overlay.overlay, x, y)
        clipMenu.popup(Overlay.overlay, point.x, point.y)
    }

    function selectedOperationHint() {
        // Only the selected rows are read, each at its index.
        function rowsOf(model, indices) {
            var clips = []
            for (var i = 0; i < indices.length; ++i)
                clips[indices[i]] = model.clipAt(indices[i])
            return clips
        }
        var clipIndices = Program.editor.selectedClipIndices
        var musicIndices = Program.editor.selectedAudioIndices
        return EditorText.selectedOperationHint(Program.editor.clipOperations, rowsOf(Program.editor.clipRows, clipIndices),
                                                rowsOf(Program.editor.musicRows, musicIndices), clipIndices, musicIndices)
    }

    // A split view lays its panels out left to right whatever the mirroring: right to left, the
    // library and the inspector change sides by trading places in the row.
    function orderPanels() {
        if ((previewRow.itemAt(0) === assetsSlot) !== Program.i18n.rightToLeft)
            return
        previewRow.moveItem(2, 0)
        previewRow.moveItem(1, 2)
    }

    function bindSlotSizes() {
        assetsSlot.SplitView.preferredWidth = Qt.binding(function() {
            return EditorLayout.slotWidth(previewRow.panelSpace, window.panelFractions[0], previewRow.panelWeight)
        })
        settingsSlot.SplitView.preferredWidth = Qt.binding(function() {
            return EditorLayout.slotWidth(previewRow.panelSpace, window.panelFractions[2], previewRow.panelWeight)
        })
        timelineSlot.SplitView.preferredHeight = Qt.binding(function() {
            return workspaceSplit.panelSpace * window.timelineFraction
        })
    }

    function applyLayout(mode, reset) {
        assetsDrawer.close()
        settingsDrawer.close()
        if (playerFullscreen)
            togglePlayerFullscreen()
        layoutMode = mode
        if (mode > 0) {
            customWorkspace.configure(mode, reset)
        } else if (reset) {
            panelFractions = EditorLayout.defaultFractions.slice()
            timelineFraction = EditorLayout.defaultTimelineFraction
        }
        bindSlotSizes()
    }

    function rememberPanelProportions() {
        if (playerFullscreen || layoutMode !== 0)
            return
        var fractions = EditorLayout.rememberedFractions(panelFractions, previewRow.panelSpace, assetsSlot.visible,
                                                         assetsSlot.width, playerSlot.width, settingsSlot.visible,
                                                         settingsSlot.width)
        if (fractions === null)
            return
        panelFractions = fractions
        bindSlotSizes()
    }

    function rememberTimelineProportion() {
        if (playerFullscreen || layoutMode !== 0)
            return
        var fraction = EditorLayout.rememberedTimelineFraction(previewRow.height, timelineSlot.height)
        if (fraction === null)
            return
        timelineFraction = fraction
        bindSlotSizes()
    }

    // Takes the keyboard focus from an item and leaves it with the window.
    function releaseFocus(item) {
        item.focus = false
        contentItem.forceActiveFocus()
    }

    function inside(item, x, y) {
        if (!item || !item.visible)
            return false
        var point = item.mapFromItem(contentItem, x, y)
        return item.contains(point)
    }

    // Presses anywhere in the window, as the controller reports them in window coordinates.
    function handlePointerPress(x, y) {
        // A press on the effect list, the timeline or the strip being adjusted keeps the effect.
        var strip = activeEffectStrip
        if (Program.editor.selectedEffect !== "" && !inspector.effectSelectionContains(contentItem, x, y)
                && !inside(timelineCanvas, x, y)
                && !(strip && (strip.adjusting || strip.containsSelectionAt(contentItem, x, y))))
            Program.editor.selectedEffect = ""
        // A press on a diamond selects its key again; one inside the open key menu keeps it.
        if (!keyframeMenu.visible)
            selectKey("", -1)
        if (activeFocusItem && (activeFocusItem instanceof TextInput || activeFocusItem instanceof TextEdit)
                && !inside(activeFocusItem, x, y))
            releaseFocus(activeFocusItem)
        Program.editor.endLibraryPreview()
        assetBrowser.releaseSearchFocus(contentItem, x, y)
        Program.editor.endAxisPreview()
        if (inside(timelineCanvas, x, y))
            timelineCanvas.autoCenterFirstTrack = false
        if (playerFullscreen)
            return
        if (!inside(libraryPanel, x, y) && libraryPanel.activeFocus)
            releaseFocus(libraryPanel)
        if (!Program.editor.assetPreviewActive) {
            Program.editor.endAssetPreview()
            return
        }
        if (playerPanel.keepsAssetPreviewAt(contentItem, x, y) || assetBrowser.isAssetAt(contentItem, Qt.point(x, y)))
            return
        Program.editor.endAssetPreview()
    }

    onClosing: close => {
        if (!Program.editor.editing)
            return
        close.accepted = false
        if (Program.editor.busy || Program.editor.exportJob.running) {
            closeDialog.open()
            return
        }
        close.accepted = Program.editor.closeEditor()
    }

    // A drawer closes once its panel fits into the window again.
    onNarrowWindowChanged: {
        if (!narrowWindow)
            assetsDrawer.close()
    }
    onCompactWindowChanged: {
        if (!compactWindow)
            settingsDrawer.close()
    }
    onVisibleChanged: {
        assetBrowser.clearSearchFocus()
        if (visible) {
            Qt.callLater(applyInitialFit)
            initializeTextOnlyView()
        } else {
            initialFitPending = false
        }
    }
    onPixelsPerSecondChanged: {
        holdTimelineWork()
        saveZoom.restart()
    }
    onTrackHeightScaleChanged: storePreference("trackHeightScale", trackHeightScale)
    onWaveformRatioChanged: storePreference("waveformRatio", Math.round(waveformRatio * 100))
    onHorizontalScrollSpeedChanged: storePreference("horizontalScrollSpeed", horizontalScrollSpeed)
    onVerticalScrollSpeedChanged: storePreference("verticalScrollSpeed", verticalScrollSpeed)

    Timer {
        id: saveZoom
        objectName: "saveTimelineZoom"
        interval: 160
        onTriggered: window.storePreference("timelineZoom", window.pixelsPerSecond)
    }

    Timer {
        id: settleTimelineWork
        objectName: "settleTimelineWork"
        interval: 120
        onTriggered: Program.editor.timelineMedia.interacting = false
    }
    onActiveChanged: {
        if (active)
            return
        titleBar.releaseNameFocus()
        assetBrowser.clearSearchFocus()
        Program.editor.endAssetPreview()
        Program.editor.endAxisPreview()
    }

    Component.onCompleted: {
        Program.editor.watchEditorWindow(window)
        Program.editor.windowAppearance.setCaptionItems(window, titleBar.titleDrag, titleBar.maximizeButton,
                                                titleBar.minimizeButton, titleBar.closeButton)
        Program.editor.windowAppearance.setInteractiveTitleItem(window, titleBar.projectNameField)
        Program.editor.windowAppearance.setInteractiveMenuItem(window, titleBar.editorMenus)
        bindSlotSizes()
        orderPanels()
        Program.editor.setPreviewQuality(playerQuality)
        Qt.callLater(initializeTextOnlyView)
    }

    Connections {
        target: Program.editor
        function onEditorPointerMoved(x, y) {
            window.timelineCanvas.trackPointer(x, y)
        }
        function onEditorPointerPressed(x, y) {
            window.handlePointerPress(x, y)
        }
        // Many messages leave the controller in their Chinese source form; the toast words them.
        function onError(message) {
            if (Program.editor.editing)
                toastStack.show(message)
        }
        function onTaskCompleted(message) {
            if (Program.editor.editing)
                toastStack.show(message, true)
        }
        function onHistoryChanged() {
            window.timelineCanvas.hoverAxis.queuePreview()
        }
        function onProjectEntered() {
            if (window.playerFullscreen)
                window.togglePlayerFullscreen()
            window.initialFitPending = true
            window.timelineCanvas.autoCenterFirstTrack = false
            Qt.callLater(window.enterProjectView)
        }
    }

    Connections {
        target: Program.i18n
        function onLanguageChanged() {
            window.orderPanels()
        }
    }

    Connections {
        target: Program.editor.windowAppearance
        function onInteractiveMoveChanged(movedWindow, moving) {
            if (movedWindow === window && moving)
                window.assetBrowser.clearSearchFocus()
        }
    }

    // A press outside the name field ends its editing, which commits the name.
    TapHandler {
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressedChanged: {
            if (pressed && titleBar.projectNameField.activeFocus
                    && !window.inside(titleBar.projectNameField, point.scenePosition.x, point.scenePosition.y))
                titleBar.releaseNameFocus()
        }
    }

    EditorTitleBar {
        id: titleBar
        window: window
        width: parent.width
    }

    ColumnLayout {
        id: workspace
        objectName: "editorWorkspace"
        anchors.fill: parent
        anchors.topMargin: titleBar.height + window.moduleGap
        anchors.leftMargin: window.moduleGap
        anchors.bottomMargin: window.moduleGap
        anchors.rightMargin: EditorLayout.workspaceRightMargin(agentDock.visible, agentDock.expanded, agentDock.width,
                                                               window.width, window.moduleGap)
        spacing: window.moduleGap
        enabled: !Program.editor.busy

        SplitView {
            id: workspaceSplit

            readonly property real panelSpace: Math.max(0, height - window.moduleGap)

            objectName: "workspaceSplit"
            orientation: Qt.Vertical
            visible: window.layoutMode === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            handle: Rectangle {
                objectName: "verticalModuleHandle"
                // The split view makes its handles in a context of its own: the window's gap is
                // measured from the window the handle shows in.
                implicitHeight: EditorLayout.moduleGap(Window.width, Window.height)
                radius: 2
                color: SplitHandle.pressed ? Tone.accentMuted : SplitHandle.hovered ? Tone.accentShade : "transparent"
            }
            onResizingChanged: {
                if (!resizing)
                    Qt.callLater(window.rememberTimelineProportion)
            }

            SplitView {
                id: previewRow

                readonly property real panelSpace: EditorLayout.rowPanelSpace(width, window.moduleGap, assetsSlot.visible,
                                                                              settingsSlot.visible)
                readonly property real panelWeight: EditorLayout.rowWeight(window.panelFractions, assetsSlot.visible,
                                                                           settingsSlot.visible)

                objectName: "previewSplit"
                orientation: Qt.Horizontal
                SplitView.fillHeight: true
                SplitView.minimumHeight: window.height < 650 ? 130 : 340
                handle: Rectangle {
                    objectName: "horizontalModuleHandle"
                    implicitWidth: EditorLayout.moduleGap(Window.width, Window.height)
                    radius: 2
                    color: SplitHandle.pressed ? Tone.accentMuted : SplitHandle.hovered ? Tone.accentShade : "transparent"
                }
                onResizingChanged: {
                    if (!resizing)
                        Qt.callLater(window.rememberPanelProportions)
                }

                Item {
                    id: assetsSlot
                    objectName: "assetsSlot"
                    visible: !window.narrowWindow
                    SplitView.minimumWidth: 210
                }

                Item {
                    id: playerSlot
                    objectName: "playerSlot"
                    SplitView.fillWidth: true
                    SplitView.minimumWidth: 320
                }

                Item {
                    id: settingsSlot
                    objectName: "settingsSlot"
                    visible: !window.compactWindow
                    SplitView.minimumWidth: 220
                }
            }

            Item {
                id: timelineSlot
                objectName: "timelineSlot"
                SplitView.minimumHeight: window.height < 700 ? 192 : 210
            }
        }

        CustomWorkspace {
            id: customWorkspace
            objectName: "customWorkspace"
            mode: window.layoutMode
            gap: window.moduleGap
            visible: window.layoutMode > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        EditorStatusBar {}
    }

    LibraryPanel {
        id: libraryPanel
        window: window
        parent: window.layoutMode > 0 ? customWorkspace.assetsHost
              : window.narrowWindow ? assetsDrawer.contentItem : assetsSlot
    }

    TimelineExportDialog {
        id: timelineExportDialog
        host: window
        previewItem: playerPanel.previewCanvas
        onAboutToShow: Program.editor.endAxisPreview()
    }

    PlayerPane {
        id: playerPanel
        window: window
        parent: window.playerFullscreen ? fullscreenPlayerLayer : window.layoutMode > 0 ? customWorkspace.playerHost : playerSlot
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
    }

    // Full screen: the player over the whole window; nothing below it takes presses.
    Item {
        id: fullscreenPlayerLayer
        objectName: "fullscreenPlayerLayer"
        anchors.fill: parent
        z: 500
        visible: window.playerFullscreen

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    Timer {
        id: fullscreenHide
        objectName: "fullscreenControlsTimer"
        interval: 3000
        onTriggered: {
            if (playerPanel.holdsFullscreenControls)
                restart()
            else
                window.fullscreenControlsShown = false
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: window.playerFullscreen
        onActivated: window.togglePlayerFullscreen()
    }

    EditorShortcuts {
        id: shortcuts
        window: window
    }

    onPlayerFullscreenChanged: {
        Program.editor.setPlayerFullscreen(playerFullscreen)
        if (playerFullscreen) {
            showFullscreenControls()
        } else {
            fullscreenHide.stop()
            fullscreenControlsShown = false
        }
    }
    onPlayerZoomChanged: Qt.callLater(clampPlayerPan)
    // The preference is written only when it differs.
    onPlayerQualityChanged: {
        Program.editor.setPreviewQuality(playerQuality)
        if (Program.editor.preferences.values.previewQuality !== playerQuality)
            Program.editor.preferences.setValue("previewQuality", playerQuality)
    }

    InspectorSlotPanel {
        id: inspectorPanel
        window: window
        parent: window.layoutMode > 0 ? customWorkspace.inspectorHost
              : window.compactWindow ? settingsDrawer.contentItem : settingsSlot
    }

    Rectangle {
        id: timelinePanel
        objectName: "timelinePanel"
        parent: window.layoutMode > 0 ? customWorkspace.timelineHost : timelineSlot
        anchors.fill: parent
        color: window.panelBackground
        radius: window.panelRadius
        clip: true
        // The time axis runs left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        TimelinePanel {
            id: timelineContent
            timelineView: viewState
            anchors.fill: parent
        }
    }

    AgentPanel {
        id: agentDock
        visible: !window.playerFullscreen
        anchors.right: parent.right
        anchors.rightMargin: window.moduleGap
        y: titleBar.height + window.moduleGap
        z: 20
        width: EditorLayout.agentWidth(expanded, window.agentPreferredWidth, window.agentMaximumWidth)
        height: EditorLayout.agentHeight(expanded, window.width, window.height, titleBar.height, window.moduleGap)
    }

    Rectangle {
        objectName: "agentResizeHandle"
        visible: agentDock.visible && agentDock.expanded
        anchors.right: agentDock.left
        y: agentDock.y
        width: window.moduleGap
        height: agentDock.height
        z: 21
        radius: 2
        color: agentResize.pressed ? Tone.accentMuted : agentResize.containsMouse ? Tone.accentShade : "transparent"

        MouseArea {
            id: agentResize

            property real pressX: 0
            property real pressWidth: 0

            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.SplitHCursor
            onPressed: mouse => {
                pressX = mapToItem(window.contentItem, mouse.x, mouse.y).x
                pressWidth = agentDock.width
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                var x = mapToItem(window.contentItem, mouse.x, mouse.y).x
                window.agentPreferredWidth = EditorLayout.agentDragWidth(pressWidth, pressX, x, window.agentMaximumWidth)
            }
        }
    }

    Drawer {
        id: assetsDrawer
        objectName: "assetsDrawer"
        edge: Qt.LeftEdge
        y: titleBar.height
        width: 260
        height: window.height - titleBar.height
        interactive: window.narrowWindow && window.layoutMode === 0
    }

    Drawer {
        id: settingsDrawer
        objectName: "settingsDrawer"
        edge: Qt.RightEdge
        y: titleBar.height
        width: 280
        height: window.height - titleBar.height
        interactive: window.compactWindow && window.layoutMode === 0
    }

    ToastStack {
        id: toastStack
        parent: Overlay.overlay
        z: 1000
        y: titleBar.height + 8
        width: Math.max(160, Math.min(window.width - 32, 620))
        x: (window.width - width) / 2
    }

    TimelineView {
        id: viewState
        sceneItem: window.contentItem
        clipGhost: window.clipGhost
        windowShown: window.visible
        exportShown: timelineExportDialog.visible
        playerFullscreen: window.playerFullscreen
        editingMusicText: window.editingMusicText
        timelineWorkSettling: settleTimelineWork.running
        effectPageActive: window.inspector.effectPageActive
        effectDragging: window.inspector.effectDragging === true
        transitionDragDurationMs: window.inspector.transitionDragDurationMs
        seamSelectionId: window.inspector.seamSelection.id
        onClipMenuRequested: (area, x, y) => window.openClipMenu(area, x, y)
        onKeyframeMenuRequested: (clipIndex, at) => {
            keyframeMenu.clipIndex = clipIndex
            keyframeMenu.at = at
            keyframeMenu.popup()
        }
        onWorkHeld: window.holdTimelineWork()
        onFilesPlaced: window.assetBrowser.categoryIndex = 0
    }

    // The drag ghost of moved clips; its drop lands on the timeline's drop area.
    DragPreview {
        id: clipGhost
        objectName: "clipDragPreview"
        parent: window.contentItem
        moving: true
        timeScale: window.pixelsPerSecond
        trackHeight: window.timelineCanvas.videoHeight
        trackGap: 3
    }

    KeyframeContextMenu {
        id: keyframeMenu
    }

    ClipContextMenu {
        id: clipMenu
        window: window
        dialogs: clipDialogs
    }

    ClipMenuDialogs {
        id: clipDialogs
    }

    CloseEditorDialog {
        id: closeDialog
        window: window
    }

    UnsavedCloseDialog {
        window: window
    }

    WindowOutline {
        targetWindow: window
    }

    WindowResizeHandles {
        targetWindow: window
    }
}
