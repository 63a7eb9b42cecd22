import QtQuick

// Whether a window is maximised or full screen. Qt 6.4 does not always notify a QML window's
// `visibility`, so the state is taken from the state change itself.
QtObject {
    id: watch

    required property Window window

    property bool maximizedOrFullScreen: isMaximized(window ? window.visibility : Window.Hidden)
    readonly property bool maximized: maximizedOrFullScreen

    function isMaximized(visibility) {
        return visibility === Window.Maximized || visibility === Window.FullScreen
    }

    readonly property Connections stateChanges: Connections {
        target: watch.window
        function onWindowStateChanged(windowState) {
            watch.maximizedOrFullScreen = (windowState & (Qt.WindowMaximized | Qt.WindowFullScreen)) !== 0
        }
        function onVisibilityChanged(visibility) {
            watch.maximizedOrFullScreen = watch.isMaximized(visibility)
        }
    }
}
