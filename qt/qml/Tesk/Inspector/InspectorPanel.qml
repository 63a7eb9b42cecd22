pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Controls/SettingSchema.js" as SettingSchema

// The right-hand inspector: what is selected decides which pages exist, which tab bar shows
// them and which page is on screen. It keeps no project data; the state that pages and the
// editor window share (open sections, the matte, beauty and tracking tools, the seam) is that of
// the host it is.
InspectorHost {
    id: panel

    objectName: "inspectorPanel"

    property var workspaceWindow: null
    property Item focusItem: null
    // The global settings tab last shown, for the page made again when it is next shown.
    property int globalSettingsTab: 0

    colorPage: colorInspectorLoader.item !== null ? (colorInspectorLoader.item as ColorInspector).page : -1
    inspectorFlickable: scroll.contentItem instanceof Flickable ? scroll.contentItem : null

    // The transition page sets this while its duration control is dragged (tenths of a second).
    readonly property TransitionPage transitionPage: transitionLoader.item as TransitionPage
    readonly property real transitionDragDurationMs: transitionPage !== null && transitionPage.duration.adjusting
                                                     ? transitionPage.duration.value * 100 : 0
    readonly property bool editingText: focusItem !== null && (focusItem instanceof TextInput || focusItem instanceof TextEdit)
                                        && holds(focusItem)
    readonly property bool mainTabsShown: filterMode || clipMode || singleAudioMode || textOnlyMode || commonAudioPage

    // ---- Functions the editor window uses ----
    function effectSelectionContains(item, x, y) {
        var page = (textOnlyMode ? textEffectsLoader.item : clipEffectsLoader.item) as ClipEffectsPanel
        return page !== null && page.containsSelectionAt(item, x, y) === true
    }

    function holds(item) {
        for (var ancestor = item; ancestor; ancestor = ancestor.parent) {
            if (ancestor === panel)
                return true
        }
        return false
    }

    // ---- Tab resets: a change of mode, in either direction, starts the bars again ----
    onFilterModeChanged: chosenPage = ""
    onTextOnlyModeChanged: chosenPage = ""
    onAdjustmentModeChanged: chosenPage = ""
    onSingleAudioModeChanged: chosenPage = ""
    onVideoAudioTabChanged: chosenPage = ""
    onSubtitleModeChanged: {
        chosenPage = ""
        textTabIndex = 0
    }
    onCodeModeChanged: {
        chosenPage = ""
        pictureTabIndex = 0
        if (!codeMode)
            codeAnimationLoader.kept = false
    }
    onMultiModeChanged: {
        chosenPage = ""
        pictureTabIndex = 0
        textTabIndex = 0
    }
    onCommonAudioPageChanged: {
        chosenPage = ""
        audioTabIndex = 0
    }
    onSharedMaskChanged: {
        if (multiMode)
            pictureTabIndex = 0
    }

    // ---- What the page state does elsewhere ----
    // The controller announces the mask scope as a selection change, which this panel reads its
    // modes from: written after the change that moved the page, not inside it. A selection
    // change lets a selected seam go, so the scope waits while a seam is selected.
    function syncGradingMask() {
        if (!seamMode)
            Program.editor.gradingMask = gradingMaskPage
    }
    onGradingMaskPageChanged: Qt.callLater(syncGradingMask)
    onSeamModeChanged: {
        if (!seamMode)
            Qt.callLater(syncGradingMask)
    }
    onEffectPageActiveChanged: {
        if (!effectPageActive)
            Program.editor.selectedEffect = ""
    }
    onTextTrackingPageActiveChanged: {
        if (!textTrackingPageActive)
            textTrackingPicking = false
    }
    onBeautyPageChanged: {
        if (!beautyPage)
            beautyTool = ""
    }
    onHasFaceSelectionChanged: {
        if (!hasFaceSelection && !beautyBodyMode)
            beautyTool = ""
    }
    onHasBodySelectionChanged: {
        if (!hasBodySelection && beautyBodyMode)
            beautyTool = ""
    }
    onMatteClipChanged: {
        maskId = ""
        matteTool = ""
        beautyTool = ""
        chromaScreen = false
    }
    onMattePageChanged: {
        matteTool = ""
        chromaScreen = false
    }
    onMatteShapeChanged: {
        if (mattePage === "mask" && matteShape && matteShape.type !== "cutout" && matteShape.type !== "pen")
            matteTool = ""
    }

    // A pick the chroma page asked for: the colour under the pointer becomes the key colour.
    Connections {
        target: Program.editor

        function onScreenColorPicked(colour) {
            if (!panel.chromaScreen)
                return
            panel.chromaScreen = false
            var text = typeof colour === "string" ? colour : colour.valid ? String(colour) : ""
            if (text !== "")
                panel.setValue("chromaColor", parseInt(text.slice(-6), 16))
        }
    }

    // ---- The frame ----
    Item {
        id: frame
        objectName: "inspectorFrame"
        anchors.fill: parent
        visible: !panel.seamMode

        HeaderNavigation {
            id: mainTabs
            objectName: "clipInspectorTabs"
            width: parent.width
            visible: panel.mainTabsShown
            showIcons: false
            namePrefix: "inspectorTab"
            labels: panel.pages.map(page => page.label)
            currentIndex: panel.pageIndex
            onActivated: index => {
                if (index === panel.pageIndex)
                    return
                Program.editor.selectedEffect = ""
                panel.openPage(panel.pages[index].id)
            }
        }

        PanelHeader {
            id: header
            objectName: "projectInspectorHeader"
            width: parent.width
            height: 40
            visible: !mainTabs.visible

            Row {
                visible: !panel.selectionMode
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                spacing: 4

                // By index, so a change of language rewrites the entries' texts instead of making them anew.
                Repeater {
                    id: projectHeaderEntries
                    readonly property var entries: [qsTr("工程参数"), qsTr("全局设置")]
                    model: entries.length

                    delegate: ToolButton {
                        id: entryButton

                        required property int index
                        readonly property var modelData: projectHeaderEntries.entries[index]
                        readonly property bool current: (index === 1) === panel.globalSettings

                        objectName: index === 0 ? "projectSettingsButton" : "globalSettingsButton"
                        height: 28
                        focusPolicy: Qt.NoFocus
                        // Hidden while a clip is inspected: its words wait until it shows.
                        text: visible ? modelData : ""
                        font.pixelSize: Tone.px(12)
                        contentItem: Text {
                            text: entryButton.text
                            font: entryButton.font
                            color: entryButton.current ? Tone.color("#a3efcf") : Tone.color("#a3adba")
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: null
                        onClicked: panel.globalSettings = index === 1
                    }
                }
            }

            Text {
                objectName: "selectionSummary"
                visible: panel.selectionMode
                anchors.verticalCenter: parent.verticalCenter
                x: 14
                width: parent.width - 28
                elide: Text.ElideRight
                textFormat: Text.PlainText
                color: Tone.panelTitle
                font.pixelSize: Tone.px(12)
                text: !visible ? "" : panel.sharedTransformOnly || panel.selectionInfo.volumeSupported === true
                      ? qsTr("共有属性") : qsTr("已选中 %n 个素材", "", panel.selectionInfo.count)
            }
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.topMargin: 50
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 12
            spacing: 10

            SubTabBar {
                objectName: "pictureInspectorTabs"
                visible: panel.pictureTabsShown
                labels: panel.multiMode ? [qsTr("基础"), qsTr("蒙版")]
                      : panel.codeMode ? [qsTr("基础"), qsTr("抠像"), qsTr("蒙版")]
                      : [qsTr("基础"), qsTr("抠像"), qsTr("蒙版"), qsTr("美颜美体")]
                currentIndex: panel.pictureTabIndex
                textSize: 10
                sidePadding: 1
                onActivated: index => panel.pictureTabIndex = index
            }

            SubTabBar {
                objectName: "audioInspectorTabs"
                visible: panel.audioPage
                labels: [qsTr("基础"), qsTr("换音色"), qsTr("声音效果")]
                currentIndex: panel.audioTabIndex
                onActivated: index => panel.audioTabIndex = index
            }

            SubTabBar {
                objectName: "textInspectorSubTabs"
                visible: !panel.multiMode && panel.textOnlyMode && !panel.graphicMode && panel.pageId === "text"
                labels: [qsTr("基础"), qsTr("模板"), qsTr("气泡"), qsTr("花字")]
                currentIndex: panel.textTabIndex
                onActivated: index => panel.textTabIndex = index
            }

            Loader {
                id: narrationLoader
                objectName: "narrationPageLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: !panel.multiMode && panel.textOnlyMode && !panel.graphicMode
                        && panel.pageId === "speech"
                visible: active
                source: "TextNarrationPanel.qml"
            }

            Loader {
                id: codeAnimationLoader
                objectName: "codeAnimationInspectorLoader"

                // Once opened, the page lives while the code clip stays selected, so its editor
                // state survives tab switches.
                property bool kept: false

                Layout.fillWidth: true
                Layout.fillHeight: true
                active: panel.codeMode && (panel.codePage || kept)
                visible: panel.codePage
                source: "CodeAnimationInspector.qml"
                onLoaded: kept = true
            }

            ScrollView {
                id: scroll
                objectName: "inspectorScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !panel.codePage && !(panel.textOnlyMode && !panel.graphicMode
                                              && panel.pageId === "speech")
                contentWidth: Math.max(220, availableWidth)
                clip: true
                // A bar with nothing to scroll would still take the presses on its strip, over
                // the controls at the bottom of the page.
                ScrollBar.horizontal.policy: contentWidth > availableWidth ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

                ColumnLayout {
                    id: body
                    objectName: "inspectorBody"
                    width: scroll.contentWidth
                    spacing: 12

                    KeptLoader {
                        objectName: "sharedTransformLoader"
                        shown: panel.sharedTransformOnly
                        page: Qt.resolvedUrl("SharedTransformPage.qml")
                        pageProperties: ({ objectName: "sharedTransformInspector", host: panel })
                    }

                    KeptLoader {
                        objectName: "textInspector"
                        shown: panel.textOnlyMode && !panel.graphicMode && panel.pageId === "text"
                               && (panel.multiMode || panel.textTabIndex === 0)
                        page: Qt.resolvedUrl("TextEditorPage.qml")
                        pageProperties: ({ objectName: "textEditorPage", host: panel })
                    }

                    PageLoader {
                        objectName: "subtitleEditorLoader"
                        active: panel.subtitleMode && panel.pageId === "subtitle"
                        Layout.preferredHeight: Math.max(240, panel.height - 90)
                        page: Qt.resolvedUrl("SubtitleEditorPanel.qml")
                    }

                    PageLoader {
                        id: textEffectsLoader
                        objectName: "textEffectsLoader"
                        active: panel.effectPageActive && panel.textOnlyMode
                        page: Qt.resolvedUrl("ClipEffectsPanel.qml")
                        pageProperties: ({ host: panel, textMode: true })
                    }

                    PageLoader {
                        objectName: "textTrackingLoader"
                        active: panel.textTrackingPageActive
                        page: Qt.resolvedUrl("TextTrackingPage.qml")
                        pageProperties: ({ host: panel })
                    }

                    PageLoader {
                        objectName: "textTemplatesLoader"
                        active: !panel.multiMode && panel.textOnlyMode && !panel.graphicMode
                                && panel.pageId === "text" && panel.textTabIndex === 1
                        page: Qt.resolvedUrl("TextTemplatePanel.qml")
                        pageProperties: ({ host: panel })
                    }

                    PageLoader {
                        id: textStyleLoader
                        objectName: "textStylePanel"
                        readonly property string kind: panel.textTabIndex === 3 ? "wordart" : "bubble"
                        active: !panel.multiMode && panel.textOnlyMode && !panel.graphicMode
                                && panel.pageId === "text" && panel.textTabIndex >= 2
                        page: Qt.resolvedUrl("../Library/ResourceStylePanel.qml")
                        pageProperties: ({ kind: Qt.binding(() => textStyleLoader.kind) })
                    }

                    KeptLoader {
                        objectName: "graphicInspector"
                        shown: panel.graphicMode && panel.pageId === "graphic"
                        page: Qt.resolvedUrl("GraphicEditorPage.qml")
                        pageProperties: ({ objectName: "graphicEditorPage", host: panel })
                    }

                    PageLoader {
                        id: globalSettingsLoader
                        objectName: "globalSettingsLoader"
                        active: !panel.selectionMode && panel.globalSettings
                        page: Qt.resolvedUrl("GlobalSettingsPanel.qml")
                        pageProperties: ({ host: Qt.binding(() => panel.workspaceWindow) })
                        // The page is let go while hidden; it opens again on the tab it was left on.
                        onLoaded: (item as GlobalSettingsPanel).currentTab = panel.globalSettingsTab

                        Connections {
                            target: globalSettingsLoader.item as GlobalSettingsPanel

                            function onCurrentTabChanged() {
                                panel.globalSettingsTab = (globalSettingsLoader.item as GlobalSettingsPanel).currentTab
                            }
                        }
                    }

                    PageLoader {
                        objectName: "projectInspectorLoader"
                        active: !panel.selectionMode && !panel.globalSettings
                        page: Qt.resolvedUrl("ProjectInspector.qml")
                        pageProperties: ({ objectName: "projectInspector", host: panel })
                    }

                    Text {
                        objectName: "selectionCountLabel"
                        visible: panel.multiMode && (panel.clipMode || panel.textOnlyMode || panel.sharedTransformOnly
                                                     || panel.selectionInfo.volumeSupported === true)
                        Layout.fillWidth: true
                        text: visible ? qsTr("已选中 %n 个素材", "", panel.selectionInfo.count) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: panel.muted
                        font.pixelSize: Tone.px(11)
                    }

                    KeptLoader {
                        objectName: "basicClipInspectorLoader"
                        shown: panel.clipMode && !panel.adjustmentMode && panel.pageId === "picture"
                               && (!panel.pictureTabsShown || panel.pictureTabIndex === 0)
                        page: Qt.resolvedUrl("PicturePage.qml")
                        pageProperties: ({ objectName: "basicClipInspector", host: panel })
                    }

                    PageLoader {
                        objectName: "cutoutPageLoader"
                        active: !panel.multiMode && panel.clipMode && !panel.adjustmentMode && panel.pageId === "picture"
                                && panel.pictureTabIndex === 1
                        page: Qt.resolvedUrl("CutoutInspector.qml")
                        pageProperties: ({ objectName: "cutoutInspector", host: panel })
                    }

                    PageLoader {
                        objectName: "speedPageLoader"
                        active: !panel.codeMode && !panel.multiMode && (panel.clipMode || panel.singleAudioMode)
                                && panel.pageId === "speed"
                        page: Qt.resolvedUrl("SpeedPage.qml")
                        pageProperties: ({ host: panel })
                    }

                    PageLoader {
                        objectName: "audioPageLoader"
                        active: panel.audioPage
                        page: Qt.resolvedUrl("AudioPage.qml")
                        pageProperties: ({ host: panel })
                    }

                    RowLayout {
                        objectName: "commonAudioInspector"
                        visible: panel.multiMode && !panel.commonAudioPage
                                 && (!panel.clipMode || (!panel.adjustmentMode && panel.pageId === "picture"
                                                         && panel.pictureTabIndex === 0))
                                 && panel.selectionInfo.volumeSupported === true
                        enabled: !Program.editor.busy && panel.selectionInfo.locked !== true
                        Layout.fillWidth: true
                        spacing: 6

                        Text {
                            text: visible ? qsTr("音量 / %") : ""
                            textFormat: Text.PlainText
                            color: panel.muted
                            font.pixelSize: Tone.px(11)
                            Layout.preferredWidth: 72
                        }

                        NumberControl {
                            objectName: "selectionVolume"
                            Layout.fillWidth: true
                            from: 0
                            to: 400
                            inputValue: Math.round(Number(panel.selectionInfo.volume === undefined
                                                          ? 1 : panel.selectionInfo.volume) * 100)
                            mixed: panel.selectionInfo.mixedVolume === true
                            onValueModified: Program.editor.setSelectionVolume(value / 100)
                        }
                    }

                    PageLoader {
                        objectName: "beautyPageLoader"
                        active: panel.beautyPage && !panel.adjustmentMode
                        page: Qt.resolvedUrl("BeautyInspector.qml")
                        pageProperties: ({ objectName: "beautyInspector", host: panel })
                    }

                    FoldSection {
                        objectName: "filterParameters"
                        host: panel
                        visible: panel.filterMode
                        title: qsTr("滤镜参数")
                        group: "filter"
                        showSwitch: false
                        controlsAvailable: panel.selectionInfo.locked !== true

                        unfoldedBody: ColumnLayout {
                            spacing: 8

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6

                                RowLabel {
                                    text: qsTr("名称")
                                }

                                Text {
                                    objectName: "filterName"
                                    Layout.fillWidth: true
                                    text: panel.multiMode ? qsTr("已选中 %n 个滤镜", "", panel.selectionInfo.count)
                                          : panel.inspectedName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Tone.textSoft
                                    font.pixelSize: Tone.px(11)
                                }
                            }

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6

                                Text {
                                    text: qsTr("强度")
                                    Layout.preferredWidth: 64
                                    color: panel.muted
                                    font.pixelSize: Tone.px(11)
                                }

                                NumberControl {
                                    objectName: "filterIntensity"
                                    Layout.fillWidth: true
                                    from: SettingSchema.low(Program.settingSchema, "opacity")
                                    to: SettingSchema.high(Program.settingSchema, "opacity")
                                    inputValue: Math.round(panel.clipValues.opacity === undefined
                                                           ? SettingSchema.fallback(Program.settingSchema, "opacity")
                                                           : Number(panel.clipValues.opacity))
                                    mixed: (panel.clipValues.mixed || []).indexOf("opacity") >= 0
                                    onValueModified: panel.setValue("opacity", value)
                                }

                                Text {
                                    text: "%"
                                    color: panel.muted
                                    font.pixelSize: Tone.px(10)
                                }

                                KeyButton {
                                    host: panel
                                    group: "opacity"
                                }
                            }
                        }
                    }

                    PageLoader {
                        id: colorInspectorLoader
                        objectName: "colorInspectorLoader"
                        active: panel.colorPageActive
                        page: Qt.resolvedUrl("ColorInspector.qml")
                        pageProperties: ({ host: panel })
                    }

                    PageLoader {
                        id: clipEffectsLoader
                        objectName: "clipEffectsLoader"
                        readonly property string kind: panel.pageId === "effects" ? "effect" : "animation"
                        active: panel.effectPageActive && !panel.textOnlyMode
                        page: Qt.resolvedUrl("ClipEffectsPanel.qml")
                        pageProperties: ({ host: panel, kind: Qt.binding(() => clipEffectsLoader.kind) })
                    }

                    PageLoader {
                        objectName: "maskPageLoader"
                        active: panel.gradingMaskPage
                                || ((!panel.multiMode || panel.sharedMask) && panel.clipMode && !panel.adjustmentMode
                                    && panel.pageId === "picture" && panel.pictureTabIndex === panel.pictureMaskIndex)
                        page: Qt.resolvedUrl("MaskInspector.qml")
                        pageProperties: ({ objectName: "maskInspector", host: panel })
                    }

                    Item {
                        Layout.preferredHeight: 12
                    }
                }
            }
        }
    }

    // The transition page takes the whole area while a seam is selected.
    FileLoader {
        id: transitionLoader
        objectName: "seamInspectorLoader"
        anchors.fill: parent
        anchors.margins: 12
        active: panel.seamMode
        visible: active
        page: Qt.resolvedUrl("TransitionPage.qml")
        pageProperties: ({ objectName: "seamInspector", host: panel })
    }

    SettingsHints {
        objectName: "inspectorHints"
        targetItem: body
        trigger: [panel.selectionMode, panel.pageId, panel.pictureTabIndex, panel.audioTabIndex].join(":")
    }

    // A page of a selection, made the first time it is shown and then only hidden and shown
    // again: the user goes from clip to clip and title to title all the time, and making the
    // page again each time would cost more than the page costs while hidden. Its own state (a
    // tab, a message) survives.
    component KeptLoader: FileLoader {
        property bool shown: false
        property bool kept: false

        Layout.fillWidth: true
        active: shown || kept
        visible: shown
        onLoaded: kept = true
    }

    // A page made while its condition holds and destroyed when it ends. The pages that replace
    // the selection's pages as a whole (the project and global settings, a seam, the text
    // styles) are made this way: a hidden page that stayed would still re-read and lay out its
    // texts on every change of language, and answer every change of the selection. What such a
    // page must show again when it returns (its fold, its tab) lives in this host.
    component PageLoader: FileLoader {
        Layout.fillWidth: true
        visible: active
    }
}
