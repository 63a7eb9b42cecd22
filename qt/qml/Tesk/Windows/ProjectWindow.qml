import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tesk
import "../Controls/QtDialogLook.js" as QtDialogLook

// The project window: create a project, or open one from disk or from the recent list.
ApplicationWindow {
    id: window
    title: "Tesk"
    width: 1280
    height: 800
    minimumWidth: 480
    minimumHeight: 420
    color: "#101822"
    // The dark roles reach its buttons and the open dialog too. A window takes a copy of the
    // palette it is given: a change of theme gives it again.
    palette: themePalette
    readonly property DarkPalette themePalette: DarkPalette {
        onChanged: window.palette = window.themePalette
    }

    readonly property real fontScale: editor.preferences.fontScale

    function tone(base) {
        return editor.preferences.themedColor(base, editor.preferences.theme)
    }

    // A local path as a file URL, each part escaped so "#" or "?" in a name stay part of it.
    function fileUrl(path) {
        return "file://" + path.split("/").map(encodeURIComponent).join("/")
    }

    function openProjectUrl(url) {
        editor.openProject(url)
    }

    // Closing the project window while nothing is edited ends the program.
    onClosing: {
        if (!editor.editing)
            Qt.quit()
    }

    FileDialog {
        id: openDialog
        objectName: "openProjectDialog"
        title: qsTr("打开工程")
        nameFilters: [qsTr("Tesk 工程 (*.tesk)")]
        onAccepted: window.openProjectUrl(selectedFile)
        onVisibleChanged: {
            if (visible)
                QtDialogLook.darkenPathBar(window.contentItem, window.palette.base)
        }
    }

    Column {
        id: header
        x: 48
        y: 40
        spacing: 18

        Text {
            text: "TESK"
            font.pixelSize: 28
            font.bold: true
            font.letterSpacing: 6
            color: window.tone("#e2fff2")
        }

        Row {
            spacing: 12

            Button {
                objectName: "newProjectButton"
                text: qsTr("新建工程")
                font.pixelSize: 14 * window.fontScale
                onClicked: editor.newProject()
            }

            Button {
                objectName: "openProjectButton"
                text: qsTr("打开工程")
                font.pixelSize: 14 * window.fontScale
                onClicked: openDialog.open()
            }
        }

        Text {
            objectName: "projectStatus"
            width: window.width - 96
            text: editor.status
            color: window.tone("#bdd5d1")
            font.pixelSize: 12 * window.fontScale
            elide: Text.ElideRight
        }
    }

    GridView {
        id: projects
        objectName: "recentProjects"
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.leftMargin: 48
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        cellWidth: 216
        cellHeight: 158
        model: editor.recentProjects

        delegate: Item {
            objectName: "projectCard-" + index
            width: 204
            height: 146
            required property var modelData
            required property int index

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: cardArea.containsMouse ? window.tone("#1d2a36") : window.tone("#16202b")
            }

            Image {
                id: cover
                x: 6
                y: 6
                width: 192
                height: 108
                asynchronous: true
                cache: true
                source: modelData.thumbnail || ""
                fillMode: Image.PreserveAspectFit
            }

            Text {
                x: 8
                y: 120
                width: 188
                text: modelData.name || ""
                color: window.tone("#e2fff2")
                font.pixelSize: 12 * window.fontScale
                elide: Text.ElideRight
            }

            MouseArea {
                id: cardArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: window.openProjectUrl(window.fileUrl(modelData.path))
            }
        }
    }
}
