/*
 * Decides, from the current mode and one event, the next mode and the effects to carry out. It
 * holds no state and calls nothing itself, so the caller has to store the returned mode and act on
 * the effect bits. A start from rest takes three events: Play in Idle gives PreparingAudio with
 * PrepareMix, MixPrepared keeps that mode and asks for PlayMix, and OutputStarted gives Playing
 * with StartClock.
 */
#include "editor/Transport/TransportModes.h"

namespace tesk::transport {

namespace {

// An accepted step may keep the mode and ask for nothing, as when a scrub moves on; `accepted` is
// what sets it apart from an ignored event.
Step to(Mode mode, Effects effects = NoEffect)
{
    return {mode, effects, true};
}

Step ignored(Mode mode)
{
    return {mode, NoEffect, false};
}

} // namespace

Step step(Mode mode, Event event)
{
    // Without a default label, compilers can warn when a new event has no case here.
    switch (event) {
    case Event::Play:
        switch (mode) {
        case Mode::Idle:
        case Mode::Scrubbing:
        case Mode::TrimPreview:
            return to(Mode::PreparingAudio, PrepareMix);
        case Mode::AxisPreview:
            // Playback starts from the axis time.
            return to(Mode::PreparingAudio, EndAxis | PrepareMix);
        // Play also cancels a start still in progress. A MixPrepared that arrives afterwards finds
        // Idle and is ignored, so a late mix doesn't begin to sound.
        case Mode::PreparingAudio:
        case Mode::Playing:
            return to(Mode::Idle, EndTransient);
        case Mode::AssetPreview:
            return to(Mode::AssetPreview, ToggleSource);
        }
        break;
    case Event::Stop:
        // The asset preview outlives a stop: only its own end or a seek closes it.
        if (mode == Mode::Idle || mode == Mode::AssetPreview)
            return ignored(mode);
        return to(Mode::Idle, EndTransient);
    case Event::MixPrepared:
        if (mode == Mode::PreparingAudio)
            return to(mode, PlayMix);
        if (mode == Mode::AxisPreview)
            return to(mode, StartAudition);
        return ignored(mode);
    case Event::OutputStarted:
        if (mode == Mode::PreparingAudio)
            return to(Mode::Playing, StartClock);
        return ignored(mode);
    case Event::AxisShown:
        if (mode == Mode::Idle)
            return to(Mode::AxisPreview, PauseVideo);
        if (mode == Mode::AxisPreview)
            return to(mode);
        return ignored(mode);
    case Event::AxisEnded:
        if (mode == Mode::AxisPreview)
            return to(Mode::Idle, EndAxis | RefreshPlayhead | StartMixRefresh);
        return ignored(mode);
    case Event::ScrubMoved:
        if (mode == Mode::Scrubbing)
            return to(mode);
        // Closing the source player needs its own bit, EndAsset, beside EndTransient.
        if (mode == Mode::AssetPreview)
            return to(Mode::Scrubbing, EndAsset | EndTransient | PauseVideo);
        return to(Mode::Scrubbing, EndTransient | PauseVideo);
    case Event::ScrubEnded:
        if (mode == Mode::Scrubbing)
            return to(Mode::Idle, RefreshPlayhead | StartMixRefresh);
        return ignored(mode);
    case Event::AssetShown:
        if (mode == Mode::Idle || mode == Mode::AssetPreview)
            return to(Mode::AssetPreview);
        return to(Mode::AssetPreview, EndTransient);
    case Event::AssetEnded:
        if (mode == Mode::AssetPreview)
            return to(Mode::Idle, EndAsset | RefreshPlayhead);
        return ignored(mode);
    case Event::TrimShown:
        if (mode == Mode::Idle || mode == Mode::TrimPreview)
            return to(Mode::TrimPreview);
        if (mode == Mode::AxisPreview)
            return to(Mode::TrimPreview, EndAxis);
        return ignored(mode);
    case Event::TrimEnded:
        if (mode == Mode::TrimPreview)
            return to(Mode::Idle, RefreshPlayhead);
        return ignored(mode);
    }
    return ignored(mode);
}

} // namespace tesk::transport
