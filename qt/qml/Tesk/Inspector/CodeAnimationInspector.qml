import QtQuick

// The inspector's code page of a code-animation clip: one page, the animation's editor.
Item {
    id: inspector

    implicitHeight: page.implicitHeight

    RemotionAnimationInspector {
        id: page
        anchors.fill: parent
    }
}
