import QtQuick
import Tesk

// The code-animation page of the asset browser: a new code animation and a new 3D scene, each
// put on the timeline by a click, "+" or a drag.
Item {
    id: library

    objectName: "codeAnimationLibrary"
    implicitHeight: cards.implicitHeight

    Flow {
        id: cards
        width: library.width
        spacing: 8

        LibraryCard {
            objectName: "addCodeAnimationCard"
            kind: "code-animation"
            entryId: "new"
            title: qsTr("添加代码动画到时间轴")
            implicitWidth: 112
            implicitHeight: 112
            titleLines: 3
        }

        LibraryCard {
            objectName: "addScene3DCard"
            kind: "code-animation"
            entryId: "3d"
            title: qsTr("添加 3D 动画")
            implicitWidth: 112
            implicitHeight: 112
            titleLines: 3
        }
    }
}
