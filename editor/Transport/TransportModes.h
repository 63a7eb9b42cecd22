#pragma once

namespace tesk::transport {

// What the monitor's transport is doing. One at a time: timeline playback, the hover axis, a
// playhead scrub, an asset preview and a trim preview exclude one another.
enum class Mode {
    Idle,
    // The play key was pressed; the mix is made or the output is starting.
    PreparingAudio,
    // The audio output runs and is the clock.
    Playing,
    // The hover axis shows the frame under the pointer; the playhead rests.
    AxisPreview,
    // The playhead is dragged.
    Scrubbing,
    // A library asset plays in the source player; the timeline rests.
    AssetPreview,
    // A trim edge is dragged and the monitor shows the new edge.
    TrimPreview,
};

enum class Event {
    // The play key on the timeline (the asset preview takes it for the source player).
    Play,
    // Everything transient ends: pause, an edit, a seek, an error, the end of the project.
    Stop,
    MixPrepared,
    OutputStarted,
    AxisShown,
    AxisEnded,
    ScrubMoved,
    ScrubEnded,
    AssetShown,
    AssetEnded,
    TrimShown,
    TrimEnded,
};

// What a mode change asks of the players, the mix and the monitor, as bits.
enum Effect : unsigned {
    NoEffect = 0,
    // Timeline playback and every transient preview end (the stop of the transport).
    EndTransient = 1u << 0,
    // The hover axis's audition and decoder frames end.
    EndAxis = 1u << 1,
    // The source player stops and lets its file go.
    EndAsset = 1u << 2,
    // The mix is rendered, or a matching one reused.
    PrepareMix = 1u << 3,
    // The prepared mix starts playing at the playhead.
    PlayMix = 1u << 4,
    // The output started: the clock runs, the tick starts, the frame under the playhead plays.
    StartClock = 1u << 5,
    // The timeline players pause and the background mix refresh waits.
    PauseVideo = 1u << 6,
    // The monitor shows the frame at the playhead again.
    RefreshPlayhead = 1u << 7,
    // The background mix refresh starts counting again.
    StartMixRefresh = 1u << 8,
    // The source player plays or pauses.
    ToggleSource = 1u << 9,
    // The axis's mix is ready: auditions may start.
    StartAudition = 1u << 10,
};
using Effects = unsigned;

struct Step {
    Mode mode = Mode::Idle;
    Effects effects = NoEffect;
    // False when the event means nothing in this mode: nothing changes.
    bool accepted = false;

    bool operator==(const Step&) const = default;
};

// The mode after `event` in `mode`, and what the change asks for.
Step step(Mode mode, Event event);

} // namespace tesk::transport
