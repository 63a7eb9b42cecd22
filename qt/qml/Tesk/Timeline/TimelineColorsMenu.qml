pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineColors.js" as Colors

// The default label colour of each clip kind: one sub-menu per kind with "restore default" and
// the eight palette colours, each ticked while it is the kind's stored colour.
DarkMenu {
    id: menu

    objectName: "timelineDefaultColorsMenu"
    title: qsTr("素材默认颜色")

    Instantiator {
        model: Colors.kinds

        delegate: DarkMenu {
            id: kindMenu

            required property var modelData
            readonly property string kind: modelData.kind
            readonly property string stored: Colors.storedColor(Program.editor.preferences.timelineColors, kind)

            objectName: "timelineColors-" + kind
            title: qsTr(modelData.title)

            DarkMenuItem {
                id: restore
                objectName: "timelineColorDefault-" + kindMenu.kind
                text: qsTr("恢复默认")
                swatch: Program.editor.preferences.timelineColor(kindMenu.kind, "", false, Program.editor.preferences.theme)
                checkable: true
                checked: kindMenu.stored === ""
                onTriggered: {
                    Program.editor.preferences.setTimelineColor(kindMenu.kind, "")
                    checked = Qt.binding(function() { return kindMenu.stored === "" })
                }
            }

            Instantiator {
                model: Colors.palette

                delegate: DarkMenuItem {
                    id: paletteEntry

                    required property int index
                    required property string modelData

                    objectName: "timelineColor-" + kindMenu.kind + "-" + index
                    text: modelData.toUpperCase()
                    // The colour itself, not the theme's version of it.
                    swatch: modelData
                    checkable: true
                    checked: kindMenu.stored === modelData
                    onTriggered: {
                        Program.editor.preferences.setTimelineColor(kindMenu.kind, modelData)
                        checked = Qt.binding(function() { return kindMenu.stored === paletteEntry.modelData })
                    }
                }

                onObjectAdded: (index, object) => kindMenu.insertItem(index + 1, object)
                onObjectRemoved: (index, object) => kindMenu.removeItem(object)
            }
        }

        onObjectAdded: (index, object) => menu.insertMenu(index, object)
        onObjectRemoved: (index, object) => menu.removeMenu(object)
    }
}
