import QtQuick
import Tesk

// A tab of an inspector sub-tab bar; the bar sets `firstTab` and `lastTab`, which round the
// bar's outer corners.
InspectorTabButton {
    focusPolicy: Qt.NoFocus
}
