import QtQuick
import QtQuick.Controls
import Tesk

// The asset browser's sort choices: the five keys, then the direction. The toolbar opens it on
// its own and the blank-area menu carries it as a submenu; entries are named after the menu.
DarkMenu {
    id: menu

    required property Item browser

    component KeyEntry: AssetCheckEntry {
        required property int key

        objectName: menu.objectName + "-" + key
        shown: menu.browser.sortKey === key
        onChosen: menu.browser.sortKey = key
    }

    KeyEntry {
        key: 0
        text: qsTr("导入时间")
    }
    KeyEntry {
        key: 1
        text: qsTr("创建时间")
    }
    KeyEntry {
        key: 2
        text: qsTr("名称")
    }
    KeyEntry {
        key: 3
        text: qsTr("文件类型")
    }
    KeyEntry {
        key: 4
        text: qsTr("时长")
    }

    MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Tone.controlHover
        }
    }

    AssetCheckEntry {
        objectName: menu.objectName + "-descending"
        text: qsTr("降序")
        shown: menu.browser.descending
        onChosen: menu.browser.descending = true
    }
    AssetCheckEntry {
        objectName: menu.objectName + "-ascending"
        text: qsTr("升序")
        shown: !menu.browser.descending
        onChosen: menu.browser.descending = false
    }
}
