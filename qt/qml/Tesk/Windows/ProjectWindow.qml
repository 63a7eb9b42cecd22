import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "../Editor/EditorText.js" as EditorText
import "ProjectLayout.js" as ProjectLayout
import "WindowFonts.js" as WindowFonts

// The home of the application: the saved projects with their covers, a new project, a project
// file from disk, the interface language and the account. Closing it while nothing is edited
// ends the program.
ApplicationWindow {
    id: window

    objectName: "projectWindow"
    width: 1180
    height: 780
    minimumWidth: 480
    minimumHeight: 420
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowSystemMenuHint | Qt.WindowMinMaxButtonsHint
           | Qt.WindowCloseButtonHint
    title: qsTr("工程列表 — Tesk")
    color: Tone.backdrop
    font.pixelSize: Tone.px(13)
    font.family: WindowFonts.family(Program.i18n.language, Qt.platform.os)
    LayoutMirroring.enabled: Program.i18n.rightToLeft
    LayoutMirroring.childrenInherit: true

    // A window takes a copy of the palette it is given: a change of theme gives it again.
    palette: themePalette
    readonly property DarkPalette themePalette: DarkPalette {
        onChanged: window.palette = window.themePalette
    }

    readonly property color muted: Tone.muted
    readonly property color accent: Tone.accent
    readonly property var projects: Program.editor.recentProjects || []
    readonly property alias openDialog: openDialog
    readonly property alias openShortcut: openShortcut
    readonly property alias deleteDialog: deleteDialog
    readonly property alias languageMenu: languageMenu
    readonly property alias topToasts: toastStack

    function time(ms) {
        return EditorText.time(ms)
    }

    function showToast(message) {
        toastStack.show(message)
    }

    function toggleMaximized() {
        if (maximizeButton.maximized)
            showNormal()
        else
            showMaximized()
    }

    // Read at the press: a hidden window offers nothing, and a busy editor opens nothing.
    function openFromShortcut() {
        if (visible && !Program.editor.busy)
            openDialog.open()
    }

    function askToDelete(path, title) {
        deleteDialog.projectPath = path
        deleteDialog.projectTitle = title
        deleteDialog.open()
    }

    // Closing the project window while nothing is edited ends the program; while a project is
    // open the switcher only hides it.
    onClosing: {
        if (!Program.editor.editing)
            Qt.quit()
    }

    onVisibleChanged: {
        if (visible)
            Program.editor.account.refresh()
    }

    Component.onCompleted: Program.editor.windowAppearance.setCaptionItems(window, titleDrag, maximizeButton, minimizeButton,
                                                                   closeButton)

    Connections {
        target: Program.editor
        // Many messages leave the controller in their Chinese source form; the toast words them.
        function onError(message) {
            if (!Program.editor.editing)
                toastStack.show(message)
        }
        function onTaskCompleted(message) {
            if (!Program.editor.editing)
                toastStack.show(message, true)
        }
    }

    Shortcut {
        id: openShortcut
        sequence: "Ctrl+O"
        enabled: !Program.editor.busy
        onActivated: window.openFromShortcut()
    }

    DarkFileDialog {
        id: openDialog
        objectName: "openProjectDialog"
        title: qsTr("打开 Tesk 工程")
        // The pattern in parentheses stays "(*.tesk)" in every language.
        nameFilters: [qsTr("Tesk 工程 (*.tesk)")]
        onAccepted: Program.editor.openProject(selectedFile)
    }

    Rectangle {
        id: titleBar
        objectName: "projectTitleBar"
        width: parent.width
        height: ProjectLayout.titleBarHeight
        color: Tone.panelDeep

        TitleDragArea {
            id: titleDrag
            objectName: "projectTitleDragArea"
            targetWindow: window
            controlsLeft: titleRow.x + titleControls.x
            controlsRight: titleRow.x + titleControls.x + titleControls.width
        }

        RowLayout {
            id: titleRow
            anchors.fill: parent
            anchors.leftMargin: 18
            spacing: 10

            Image {
                source: "qrc:/brand/tesk.svg"
                sourceSize.width: 64
                sourceSize.height: 64
                Layout.preferredWidth: 29
                Layout.preferredHeight: 29
            }

            Text {
                text: "TESK"
                color: Tone.textBright
                font.pixelSize: Tone.px(14)
                font.bold: true
                font.letterSpacing: 3
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.preferredHeight: 18
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                color: Tone.divider
            }

            Text {
                text: qsTr("工程列表")
                color: Tone.textDim
            }

            Item {
                Layout.fillWidth: true
            }

            RowLayout {
                id: titleControls
                objectName: "projectTitleControls"
                spacing: 10

                AccountButton {
                    objectName: "projectLoginButton"
                    targetWindow: window
                }

                Row {
                    Layout.leftMargin: 6
                    Layout.alignment: Qt.AlignTop

                    WindowCaptionButton {
                        id: minimizeButton
                        objectName: "projectMinimizeButton"
                        targetWindow: window
                        kind: "minimize"
                    }

                    WindowCaptionButton {
                        id: maximizeButton
                        objectName: "projectMaximizeButton"
                        targetWindow: window
                        kind: "maximize"
                    }

                    WindowCaptionButton {
                        id: closeButton
                        objectName: "projectCloseButton"
                        targetWindow: window
                        kind: "close"
                        closeDescription: qsTr("退出 Tesk")
                    }
                }
            }
        }
    }

    // The projects and their covers exist only while the window shows: hidden behind the editor,
    // their texts would be laid out again at every language switch.
    Loader {
        anchors.fill: parent
        anchors.leftMargin: ProjectLayout.sideMargin(window.width)
        anchors.rightMargin: ProjectLayout.sideMargin(window.width)
        anchors.bottomMargin: ProjectLayout.sideMargin(window.width)
        anchors.topMargin: ProjectLayout.topMargin(window.height)
        active: window.visible
        Component.onCompleted: setSource(Qt.resolvedUrl("ProjectHome.qml"), { window: window })
    }

    DarkMenu {
        id: languageMenu
        objectName: "languageMenu"
        width: Math.max(220, hoverAnchor ? hoverAnchor.width : 0)

        Instantiator {
            model: Program.i18n.languages
            onObjectAdded: (index, object) => languageMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => languageMenu.removeItem(object)

            delegate: DarkMenuItem {
                id: languageRow

                required property var modelData

                objectName: "languageRow-" + modelData.code
                text: modelData.name
                checkable: true
                checked: modelData.code === Program.i18n.language
                indicator: null
                leftPadding: 10
                rightPadding: 10
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                onTriggered: Program.i18n.language = modelData.code

                contentItem: RowLayout {
                    spacing: 8

                    Image {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 16
                        sourceSize.width: 30
                        sourceSize.height: 20
                        fillMode: Image.PreserveAspectFit
                        source: languageRow.modelData.flag
                    }

                    Text {
                        Layout.fillWidth: true
                        text: languageRow.modelData.name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        color: languageRow.enabled ? Tone.text : Tone.color("#6b7785")
                        font.pixelSize: Tone.px(12)
                        font.family: languageRow.modelData.code === "hi" ? "Noto Sans Devanagari" : window.font.family
                    }

                    Text {
                        Layout.preferredWidth: 14
                        text: languageRow.checked ? "✓" : ""
                        color: Tone.accent
                    }
                }
            }
        }
    }

    DarkDialog {
        id: deleteDialog

        property string projectPath: ""
        property string projectTitle: ""

        objectName: "deleteProjectDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("删除工程")
        width: Math.min(490, window.width - 32)
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: Program.editor.deleteProject(projectPath)

        Text {
            objectName: "deleteQuestion"
            width: deleteDialog.availableWidth
            padding: 12
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Tone.text
            text: qsTr("删除“%1”？\n将删除工程文件，原始视频和音乐素材会保留。此操作无法撤销。")
                  .arg(deleteDialog.projectTitle)
        }
    }

    ToastStack {
        id: toastStack
        parent: Overlay.overlay
        z: 1000
        y: titleBar.height + 8
        width: Math.max(160, Math.min(window.width - 32, 620))
        x: (window.width - width) / 2
    }

    WindowOutline {
        targetWindow: window
    }

    WindowResizeHandles {
        targetWindow: window
    }
}
