pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "ProjectLayout.js" as ProjectLayout

// The project window's home: the language, a new project or one from disk, the saved projects
// with their covers, and the task under way.
ColumnLayout {
    id: home

    required property ProjectWindow window

    objectName: "projectHome"
    spacing: ProjectLayout.rowSpacing(home.window.height)
    enabled: !Program.editor.busy

    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        Text {
            objectName: "myProjectsTitle"
            text: qsTr("我的工程")
            color: Tone.textBright
            font.pixelSize: Tone.px(26)
            font.bold: true
        }

        Button {
            id: languageButton
            objectName: "languageButton"

            readonly property var entry: ProjectLayout.languageEntry(Program.i18n.languages, Program.i18n.language)

            implicitHeight: 30
            leftPadding: 10
            rightPadding: 10
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            Layout.preferredHeight: 30
            Layout.preferredWidth: implicitWidth
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            text: (entry ? entry.name : "简体中文") + " ▾"
            onClicked: home.window.languageMenu.toggleFrom(languageButton)

            // The row is the content itself, as wide as the button leaves it, so that it stays
            // deferred; the even side padding centres it.
            contentItem: Row {
                spacing: 6

                Image {
                    objectName: "languageFlag"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 14
                    sourceSize.width: 40
                    sourceSize.height: 28
                    fillMode: Image.PreserveAspectFit
                    source: languageButton.entry ? languageButton.entry.flag : "qrc:/flags/cn.svg"
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: languageButton.text
                    textFormat: Text.PlainText
                    color: Tone.text
                    font.pixelSize: Tone.px(11)
                    font.family: Program.i18n.language === "hi" ? "Noto Sans Devanagari" : home.window.font.family
                }
            }

            background: Rectangle {
                radius: 6
                color: languageButton.hovered ? Tone.controlRaised : Tone.control
                border.color: Tone.line
            }
        }

        Item {
            Layout.fillWidth: true
        }

        Text {
            objectName: "autoSaveHint"
            visible: ProjectLayout.showsHint(home.window.width)
            text: qsTr("退出编辑时自动保存")
            color: home.window.accent
        }
    }

    Row {
        spacing: ProjectLayout.cardGap

        ProjectActionCard {
            objectName: "newProjectCard"
            width: ProjectLayout.actionCardWidth(home.window.width, home.width, grid.width)
            height: ProjectLayout.actionCardHeight(home.window.height)
            onClicked: Program.editor.newProject()
        }

        ProjectActionCard {
            objectName: "openProjectCard"
            openExisting: true
            width: ProjectLayout.actionCardWidth(home.window.width, home.width, grid.width)
            height: ProjectLayout.actionCardHeight(home.window.height)
            onClicked: home.window.openDialog.open()
        }
    }

    Rectangle {
        objectName: "projectsSeparator"
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Tone.color("#343c46")
    }

    Row {
        spacing: 10

        Text {
            id: listTitle
            text: qsTr("已保存的工程")
            color: Tone.textBright
            font.pixelSize: Tone.px(15)
            font.bold: true
        }

        Text {
            objectName: "projectsCount"
            anchors.baseline: listTitle.baseline
            text: qsTr("%n 个工程 · 最近编辑优先", "", home.window.projects.length)
            color: home.window.muted
        }
    }

    GridView {
        id: grid
        objectName: "projectsGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: home.window.projects
        cellWidth: ProjectLayout.cellWidth(width)
        cellHeight: ProjectLayout.cellHeight(home.window.width)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: cell

            required property var modelData
            required property int index

            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                id: card
                objectName: "projectCard" + (cell.index + 1)
                width: Math.max(0, cell.width - ProjectLayout.cardGap)
                height: Math.max(0, cell.height - ProjectLayout.cardGap)
                radius: 12
                color: Tone.color("#1c2128")
                border.color: cardArea.containsMouse ? home.window.accent : Tone.color("#303741")

                MouseArea {
                    id: cardArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Program.editor.openRecentProject(cell.modelData.path)
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 7
                        color: Tone.color("#252e3a")
                        clip: true

                        Image {
                            id: cover
                            objectName: "projectCover"
                            anchors.fill: parent
                            asynchronous: true
                            cache: true
                            fillMode: Image.PreserveAspectCrop
                            source: cell.modelData.thumbnail || ""
                        }

                        Image {
                            objectName: "projectCoverPlaceholder"
                            anchors.centerIn: parent
                            width: 52
                            height: 52
                            sourceSize.width: 104
                            sourceSize.height: 104
                            visible: cover.status !== Image.Ready
                            source: "qrc:/brand/tesk.svg"
                        }

                        // On a dark backing: the cover under it may be any picture.
                        Rectangle {
                            objectName: "projectLengthBacking"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: 6
                            width: length.implicitWidth + 10
                            height: length.implicitHeight + 4
                            radius: 4
                            color: Tone.color("#cc12161b")

                            Text {
                                id: length
                                objectName: "projectLength"
                                anchors.centerIn: parent
                                text: home.window.time(cell.modelData.duration)
                                color: Tone.color("#cad3de")
                                font.pixelSize: Tone.px(11)
                            }
                        }
                    }

                    // Names and dates come from project files: plain text only.
                    Text {
                        objectName: "projectName"
                        Layout.fillWidth: true
                        text: cell.modelData.name || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Tone.textBright
                        font.pixelSize: Tone.px(15)
                        font.bold: true
                    }

                    Text {
                        objectName: "projectInfo"
                        Layout.fillWidth: true
                        text: ProjectLayout.infoLine(cell.modelData, qsTr("工程文件已移走或删除"),
                                                    function(count) { return qsTr("%n 个片段", "", count) })
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: home.window.muted
                        font.pixelSize: Tone.px(11)
                    }
                }

                ToolButton {
                    objectName: "deleteProject" + (cell.index + 1)
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 18
                    text: qsTr("删除")
                    font.pixelSize: Tone.px(11)
                    focusPolicy: Qt.NoFocus
                    onClicked: home.window.askToDelete(cell.modelData.path, cell.modelData.name || "")
                }
            }
        }

        Text {
            objectName: "emptyProjectsLabel"
            anchors.centerIn: parent
            visible: grid.count === 0
            text: qsTr("暂无已保存的工程")
            color: home.window.muted
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 24

        TaskProgressBar {
            objectName: "projectTaskProgressBar"
            anchors.top: parent.top
            width: parent.width
        }

        Text {
            objectName: "projectStatus"
            anchors.bottom: parent.bottom
            width: parent.width
            text: !Program.editor.busy && home.window.projects.length === 0 ? qsTr("还没有工程，点击“新建工程”开始创作。")
                                                               : Program.editor.status
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: home.window.muted
        }
    }
}
