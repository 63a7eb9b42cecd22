import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "EditorLayout.js" as EditorLayout

// The editor window's own title bar: logo, menus, project name, drawer buttons, export, the
// account button and the caption buttons. The drag area before the controls moves and
// maximises the window.
Rectangle {
    id: titleBar

    required property var window

    readonly property alias titleDrag: titleDrag
    readonly property alias projectNameField: projectNameField
    readonly property alias editorMenus: editorMenus
    readonly property alias minimizeButton: editorMinimize
    readonly property alias maximizeButton: editorMaximize
    readonly property alias closeButton: editorClose
    readonly property real rowSpacing: window.width < 600 ? 4 : 10

    objectName: "editorTitleBar"
    height: 44
    color: window.panelBackground

    // Renames when the trimmed text differs; the field always ends on the stored name.
    function commitName() {
        if (projectNameField.text.trim() !== Program.editor.projectName)
            Program.editor.renameProject(projectNameField.text)
        projectNameField.text = Program.editor.projectName
    }

    function releaseNameFocus() {
        if (projectNameField.activeFocus)
            titleBar.window.releaseFocus(projectNameField)
    }

    TitleDragArea {
        id: titleDrag
        objectName: "titleDragArea"
        targetWindow: titleBar.window
        controlsLeft: titleRow.x + titleControls.x
        controlsRight: titleRow.x + titleControls.x + titleControls.width
    }

    RowLayout {
        id: titleRow
        anchors.fill: parent
        anchors.leftMargin: 18
        spacing: titleBar.rowSpacing

        Image {
            source: "qrc:/brand/tesk.svg"
            sourceSize.width: 64
            sourceSize.height: 64
            Layout.preferredWidth: 29
            Layout.preferredHeight: 29
        }

        Text {
            visible: titleBar.window.width >= 600
            text: "TESK"
            color: Tone.textBright
            font.pixelSize: Tone.px(14)
            font.bold: true
            font.letterSpacing: 3
        }

        Rectangle {
            visible: titleBar.window.width >= 700
            Layout.preferredWidth: 1
            Layout.preferredHeight: 18
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            color: Tone.divider
        }

        EditorMenus {
            id: editorMenus
            host: titleBar.window
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            Layout.fillWidth: true
        }

        RowLayout {
            id: titleControls
            objectName: "titleControls"
            spacing: titleBar.rowSpacing

            Button {
                id: showAssetsButton
                objectName: "showAssetsButton"
                focusPolicy: Qt.NoFocus
                visible: titleBar.window.narrowWindow && titleBar.window.layoutMode === 0
                // Shown only in a narrow window: its words wait until it shows, so a change of language skips it.
                text: visible ? qsTr("素材") : ""
                Layout.preferredWidth: 52
                Layout.preferredHeight: 30
                onClicked: titleBar.window.openAssetsDrawer()
            }

            Button {
                id: showSettingsButton
                objectName: "showSettingsButton"
                focusPolicy: Qt.NoFocus
                visible: titleBar.window.compactWindow && titleBar.window.layoutMode === 0
                text: visible ? qsTr("设置") : ""
                Layout.preferredWidth: 52
                Layout.preferredHeight: 28
                contentItem: Text {
                    text: showSettingsButton.text
                    font: showSettingsButton.font
                    color: Tone.textBright
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6
                    color: showSettingsButton.down ? Tone.lineFaint
                                                   : showSettingsButton.hovered ? Tone.field : Tone.control
                    border.color: Tone.line
                }
                onClicked: titleBar.window.openSettingsDrawer()
            }

            Button {
                id: exportButton
                objectName: "exportVideoButton"
                focusPolicy: Qt.NoFocus
                text: qsTr("导出  ↗")
                font.pixelSize: Tone.px(12)
                enabled: Program.editor.editing && !Program.editor.busy
                         && Program.editor.timelineDuration > 0 && !Program.editor.exportJob.running
                Layout.preferredHeight: 30
                Layout.preferredWidth: EditorLayout.exportButtonWidth(exportMetrics.advanceWidth, titleBar.window.width)
                onClicked: titleBar.window.exportDialog.open()

                TextMetrics {
                    id: exportMetrics
                    font: exportButton.font
                    text: exportButton.text
                }

                contentItem: Text {
                    objectName: "exportVideoText"
                    text: exportButton.text
                    font: exportButton.font
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: exportButton.enabled ? Tone.accentInk : Tone.color("#69736e")
                }
                background: Rectangle {
                    radius: 5
                    color: exportButton.enabled ? titleBar.window.accent : Tone.color("#33483e")
                }
            }

            AccountButton {
                objectName: "editorLoginButton"
                targetWindow: titleBar.window
            }

            Row {
                Layout.leftMargin: 6
                Layout.alignment: Qt.AlignTop

                WindowCaptionButton {
                    id: editorMinimize
                    objectName: "minimizeWindowButton"
                    targetWindow: titleBar.window
                    kind: "minimize"
                }

                WindowCaptionButton {
                    id: editorMaximize
                    objectName: "maximizeWindowButton"
                    targetWindow: titleBar.window
                    kind: "maximize"
                }

                WindowCaptionButton {
                    id: editorClose
                    objectName: "closeWindowButton"
                    targetWindow: titleBar.window
                    kind: "close"
                }
            }
        }
    }

    TextField {
        id: projectNameField
        objectName: "projectNameField"
        anchors.centerIn: parent
        height: 30
        width: LayoutMirroring.enabled
               ? EditorLayout.nameFieldWidth(nameMetrics.advanceWidth, titleBar.width, titleDrag.controlsRight,
                                             titleRow.x + editorMenus.x)
               : EditorLayout.nameFieldWidth(nameMetrics.advanceWidth, titleBar.width,
                                             titleRow.x + editorMenus.x + editorMenus.width, titleDrag.controlsLeft)
        visible: titleBar.window.width >= 900 && width >= 60
        enabled: !Program.editor.busy
        text: Program.editor.projectName
        maximumLength: 120
        selectByMouse: true
        horizontalAlignment: TextInput.AlignHCenter
        color: Tone.textDim
        background: Rectangle {
            radius: 4
            color: projectNameField.activeFocus ? Tone.fieldEditing : "transparent"
            border.width: projectNameField.activeFocus ? 1 : 0
            border.color: titleBar.window.accent
        }

        TextMetrics {
            id: nameMetrics
            font: projectNameField.font
            text: projectNameField.text.length > 0 ? projectNameField.text : " "
        }

        onEditingFinished: titleBar.commitName()
        onActiveFocusChanged: {
            if (!activeFocus)
                titleBar.commitName()
        }
        Keys.onReturnPressed: titleBar.releaseNameFocus()
        Keys.onEnterPressed: titleBar.releaseNameFocus()
        Keys.onEscapePressed: {
            text = Program.editor.projectName
            titleBar.releaseNameFocus()
        }

        Connections {
            target: Program.editor
            function onChanged() {
                if (!projectNameField.activeFocus)
                    projectNameField.text = Program.editor.projectName
            }
        }
    }
}
