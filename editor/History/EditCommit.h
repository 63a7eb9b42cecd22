#pragma once

#include <functional>
#include <utility>

namespace tesk {

// How one edit joins the history and what it brings up to date afterwards.
struct EditCommit {
    // Most edits stop playback before they change the project; edits of handles and switches that
    // leave what is heard alone let it go on.
    enum class Playback { Stop, KeepPlaying };
    // After the change the playhead is sought again, or the selection is re-derived from the new
    // clip lists (which seeks as well), or nothing is refreshed.
    enum class Refresh { Playhead, Selection, Nothing };

    // A change of the whole edit announces `changed`; a change of timeline settings alone
    // announces only those settings and the history; some edits announce their own narrower
    // signals.
    enum class Announce { Changed, Settings, Caller };

    Playback playback = Playback::Stop;
    Refresh refresh = Refresh::Playhead;
    Announce announce = Announce::Changed;
    // Inside a transform drag only the first commit records an undo point: the drag is one step.
    bool gesture = false;
    // An edit that goes on with one already recorded (a live text edit) adds no undo point.
    bool recorded = true;
    // Runs once the project changed, before the refresh: the selection the edit leaves behind.
    std::function<void()> select;

    EditCommit& keepPlaying()
    {
        playback = Playback::KeepPlaying;
        return *this;
    }
    EditCommit& refreshing(Refresh what)
    {
        refresh = what;
        return *this;
    }
    EditCommit& announcing(Announce what)
    {
        announce = what;
        return *this;
    }
    EditCommit& inGesture()
    {
        gesture = true;
        return *this;
    }
    EditCommit& unrecorded()
    {
        recorded = false;
        return *this;
    }
    EditCommit& selecting(std::function<void()> step)
    {
        select = std::move(step);
        return *this;
    }

    // Markers, settings and the main-track choice: playback goes on and nothing is sought again.
    static EditCommit besidePlayback() { return EditCommit().keepPlaying().refreshing(Refresh::Nothing); }
};

} // namespace tesk
