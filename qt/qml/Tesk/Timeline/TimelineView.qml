import QtQuick
import Tesk

// What the parts of the timeline share of its view: the scale and the display settings, the
// trim, drag and keyframe states, and what the window around it shows that the pointer must
// respect. The editor window makes one and keeps it in step with itself; the timeline's parts
// read and change it, and ask for the window's menus and its media hold through its signals.
QtObject {
    id: view

    // Display settings; the window stores the changed ones as preferences.
    property real pixelsPerSecond: 80
    property real trackHeightScale: 1
    property real waveformRatio: 0.4
    property real horizontalScrollSpeed: 10
    property real verticalScrollSpeed: 1
    // A fit of the whole content is owed once the timeline view can be measured.
    property bool initialFitPending: false

    // A clip edge being trimmed, and the plan it shows; the time the timeline spans includes
    // the trimmed clip's end.
    property bool clipTrimming: false
    property var clipTrimPreview: ({})
    readonly property real timelineExtent: Math.max(Program.editor.timelineLimit, clipTrimPreview.valid === true
                                                    ? clipTrimPreview.start + clipTrimPreview.length + 600000 : 0)
    readonly property bool emptyTimeline: Program.editor.clipRows.count === 0 && Program.editor.musicRows.count === 0
                                          && Program.editor.textTrackRows.length === 0
    // The playhead moved by keys, which hides the hover axis until the pointer moves.
    property bool keyboardSeeking: false
    // The selected keyframe: its clip's id and its source time.
    property string keySelectionClip: ""
    property real keySelectionTime: -1
    // The effect strip being adjusted, which a press elsewhere lets go.
    property Item activeEffectStrip: null

    // Set by the window: the item its pointer reports are measured in, the ghost that carries
    // dragged clips, and what covers or holds the timeline.
    property Item sceneItem: null
    property DragPreview clipGhost: null
    property bool windowShown: false
    property bool exportShown: false
    property bool playerFullscreen: false
    property bool editingMusicText: false
    property bool timelineWorkSettling: false
    // The inspector's effect and transition pages: whether the effect page shows, an effect is
    // dragged, a transition's duration is dragged there, and the seam it shows.
    property bool effectPageActive: false
    property bool effectDragging: false
    property real transitionDragDurationMs: 0
    property var seamSelectionId

    // The window's menus for a clip or a keyframe, and its hold on thumbnail and waveform work.
    signal clipMenuRequested(Item area, real x, real y)
    signal keyframeMenuRequested(int clipIndex, real at)
    signal workHeld
    // Files dropped from outside became assets.
    signal filesPlaced

    function selectKey(clip, at) {
        keySelectionClip = clip
        keySelectionTime = at
    }

    function holdTimelineWork() {
        workHeld()
    }

    function openClipMenu(area, x, y) {
        clipMenuRequested(area, x, y)
    }

    function openKeyframeMenu(clipIndex, at) {
        keyframeMenuRequested(clipIndex, at)
    }
}
