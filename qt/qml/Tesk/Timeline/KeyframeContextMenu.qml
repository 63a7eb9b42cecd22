import QtQuick
import QtQuick.Controls
import Tesk

// The menu of one keyframe diamond: copy or delete the keys of that clip at that time. Its keys
// are live only while it shows, when the window's own copy and delete shortcuts are off.
DarkMenu {
    id: menu

    property int clipIndex: -1
    property real at: 0

    objectName: "keyframeContextMenu"

    function act(action) {
        Program.editor.keyframeAction(clipIndex, at, action)
        close()
    }

    DarkMenuItem {
        objectName: "keyframeCopy"
        text: qsTr("复制    Ctrl+C")
        onTriggered: menu.act("copy")
    }

    DarkMenuItem {
        objectName: "keyframeDelete"
        text: qsTr("删除    Delete / Backspace")
        onTriggered: menu.act("delete")
    }

    Shortcut {
        sequence: "Ctrl+C"
        enabled: menu.visible
        onActivated: menu.act("copy")
    }

    Shortcut {
        sequences: ["Delete", "Backspace"]
        enabled: menu.visible
        onActivated: menu.act("delete")
    }
}
