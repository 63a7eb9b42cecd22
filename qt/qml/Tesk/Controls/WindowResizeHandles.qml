pragma ComponentBehavior: Bound
import QtQuick
import Tesk

// Eight 6 px resize zones along the edges and in the corners of a frameless window. Where the
// native frame layer already resizes from the border it consumes the press; the zones act
// where it does not.
Item {
    id: handles

    required property Window targetWindow

    readonly property bool maximized: windowState.maximized
    readonly property WindowStateWatch windowState: WindowStateWatch {
        window: handles.targetWindow
    }
    readonly property int border: 6

    anchors.fill: parent
    z: 100

    component Zone: MouseArea {
        required property int edges

        objectName: "windowResizeEdge" + edges
        z: 100
        enabled: !handles.maximized
        onPressed: handles.targetWindow.startSystemResize(edges)
    }

    Zone {
        edges: Qt.LeftEdge
        x: 0
        y: handles.border
        width: handles.border
        height: handles.height - 2 * handles.border
        cursorShape: Qt.SizeHorCursor
    }

    Zone {
        edges: Qt.RightEdge
        x: handles.width - handles.border
        y: handles.border
        width: handles.border
        height: handles.height - 2 * handles.border
        cursorShape: Qt.SizeHorCursor
    }

    Zone {
        edges: Qt.TopEdge
        x: handles.border
        y: 0
        width: handles.width - 2 * handles.border
        height: handles.border
        cursorShape: Qt.SizeVerCursor
    }

    Zone {
        edges: Qt.BottomEdge
        x: handles.border
        y: handles.height - handles.border
        width: handles.width - 2 * handles.border
        height: handles.border
        cursorShape: Qt.SizeVerCursor
    }

    Zone {
        edges: Qt.LeftEdge | Qt.TopEdge
        x: 0
        y: 0
        width: handles.border
        height: handles.border
        cursorShape: Qt.SizeFDiagCursor
    }

    Zone {
        edges: Qt.RightEdge | Qt.TopEdge
        x: handles.width - handles.border
        y: 0
        width: handles.border
        height: handles.border
        cursorShape: Qt.SizeBDiagCursor
    }

    Zone {
        edges: Qt.LeftEdge | Qt.BottomEdge
        x: 0
        y: handles.height - handles.border
        width: handles.border
        height: handles.border
        cursorShape: Qt.SizeBDiagCursor
    }

    Zone {
        edges: Qt.RightEdge | Qt.BottomEdge
        x: handles.width - handles.border
        y: handles.height - handles.border
        width: handles.border
        height: handles.border
        cursorShape: Qt.SizeFDiagCursor
    }
}
