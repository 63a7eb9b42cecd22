pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The inside of the text page's font popup: the source tabs (all, system, favourites), a search
// field and the list of families, each with its favourite star. The popup keeps the chosen source
// and search and filters the families; a file of its own, so that the popup's contentItem stays
// deferred while the list's rows read each other by id.
ColumnLayout {
    id: chooser

    required property int source
    required property var families
    required property string currentFont

    signal sourceChosen(int index)
    signal searchEdited(string text)
    signal fontChosen(string family)

    spacing: 6

    Row {
        objectName: "fontSourceTabs"
        Layout.fillWidth: true

        // By index, so a change of language rewrites the entries' texts instead of making them anew.
        Repeater {
            id: sourceEntries
            readonly property var entries: [qsTr("全部"), qsTr("系统"), qsTr("收藏")]
            model: entries.length

            delegate: InspectorTab {
                required property int index
                readonly property var modelData: sourceEntries.entries[index]

                objectName: "fontSourceTab-" + index
                width: parent.width / 3
                text: modelData
                firstTab: index === 0
                lastTab: index === 2
                checked: chooser.source === index
                onClicked: chooser.sourceChosen(index)
            }
        }
    }

    TextField {
        objectName: "textFontSearch"
        Layout.fillWidth: true
        implicitHeight: 28
        placeholderText: qsTr("搜索字体")
        selectByMouse: true
        color: Tone.label
        font.pixelSize: Tone.px(11)
        onTextEdited: chooser.searchEdited(text)
        background: Rectangle {
            radius: 6
            color: Tone.night
            border.color: Tone.slate
        }
    }

    ListView {
        id: fontList
        objectName: "systemFontList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 2
        model: chooser.families
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Rectangle {
            id: fontRow

            required property string modelData
            required property int index
            readonly property bool favourite: (Program.editor.fontFavorites || []).indexOf(modelData) >= 0

            objectName: "fontRow-" + index
            width: fontList.width
            height: 34
            radius: 5
            color: modelData === chooser.currentFont ? Tone.color("#3b5c4c")
                   : rowArea.containsMouse ? Tone.color("#35434f") : "transparent"

            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: chooser.fontChosen(fontRow.modelData)
            }

            Text {
                x: 8
                width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                text: fontRow.modelData
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: fontRow.modelData
                font.pixelSize: Tone.px(12)
                color: Tone.editAreaText
            }

            ToolButton {
                objectName: "fontStar-" + fontRow.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                focusPolicy: Qt.NoFocus
                text: fontRow.favourite ? "★" : "☆"
                onClicked: Program.editor.toggleFontFavorite(fontRow.modelData)
            }
        }
    }
}
