import QtQuick
import Tesk
import "TimelineIcons.js" as Icons

// A lane's kind or state drawn as a small line icon. The picture changes only with its inputs,
// so it is painted again only then and when it comes back into view.
Canvas {
    id: icon

    property string kind: "video"
    property bool active: true
    property color tint: Tone.color("#c1cbd6")

    implicitWidth: 20
    implicitHeight: 20

    onPaint: Icons.paintTrackIcon(getContext("2d"), kind, active, tint)
    onKindChanged: requestPaint()
    onActiveChanged: requestPaint()
    onTintChanged: requestPaint()
    onVisibleChanged: {
        if (visible)
            requestPaint()
    }
}
