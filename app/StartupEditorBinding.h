/*
 * Creates the editor controller and wraps it in closures that can be called without knowing its
 * type. Each template helper asks with a requires expression whether its call compiles for the
 * controller, and makeEditor routes the closures through these helpers or straight to the
 * controller. The closures hold a plain pointer to the object that the returned handle owns, so a
 * hook, or a copy of one, may be called only while that controller lives.
 */
#pragma once

// Binds the start-up hooks to the real controller. Included by the program's main only.
// Members the controller does not offer (yet) are detected at compile time; the call then
// does what the program does without that feature: nothing, or an empty answer.

#include "app/StartupEditor.h"
#include "editor/EditorController.h"

#include <QVariant>

namespace tesk::startup_binding {

template <class C> void importVideo(C& c, const QUrl& url)
{
    // The test works only because c has a template parameter's type: a missing member then makes
    // the condition false and drops the call, where in an ordinary function it would stop the
    // build.
    if constexpr (requires { c.importVideo(url); })
        c.importVideo(url);
}

template <class C> void openProject(C& c, const QUrl& url)
{
    if constexpr (requires { c.openProject(url); })
        c.openProject(url);
}

template <class C> void newProject(C& c)
{
    if constexpr (requires { c.newProject(); })
        c.newProject();
}

template <class C> void togglePlayback(C& c)
{
    if constexpr (requires { c.togglePlayback(); })
        c.togglePlayback();
}

template <class C> int musicCount(const C& c)
{
    // Since c is const here, a musicClips that is not a const member would also count as absent
    // and give 0.
    if constexpr (requires { c.musicClips().size(); })
        return int(c.musicClips().size());
    else
        return 0;
}

template <class C> qint64 textCount(const C& c)
{
    if constexpr (requires { c.textClips().size(); })
        return qint64(c.textClips().size());
    else
        return 0;
}

template <class C> void selectClip(C& c, int index, bool additive)
{
    if constexpr (requires { c.selectClip(index, additive); })
        c.selectClip(index, additive);
}

template <class C> void selectIndices(C& c, const QList<int>& clips, const QList<int>& music, const QStringList& texts)
{
    // The typed lists are tried first. A QList<int> does not convert to a QVariantList, so a
    // controller taking variant lists fails this test and gets the converted copies below: clips
    // {0, 2} become two variants holding 0 and 2, in the same order.
    if constexpr (requires { c.selectIndices(clips, music, texts); })
        c.selectIndices(clips, music, texts);
    else if constexpr (requires { c.selectIndices(QVariantList(), QVariantList(), QVariantList()); }) {
        QVariantList clipList, musicList, textList;
        for (int i : clips)
            clipList.append(i);
        for (int i : music)
            musicList.append(i);
        for (const QString& id : texts)
            textList.append(id);
        c.selectIndices(clipList, musicList, textList);
    }
}

template <class C> void selectMusic(C& c, int index, bool additive)
{
    if constexpr (requires { c.selectMusic(index, additive); })
        c.selectMusic(index, additive);
}

template <class C> void setClipTransform(C& c, const QVariantMap& values)
{
    if constexpr (requires { c.setClipTransform(values); })
        c.setClipTransform(values);
}

// Playback counters: without an audio output nothing was ever written or started.
template <class C> qint64 audioBytesWritten(const C& c)
{
    if constexpr (requires { c.audioBytesWritten(); })
        return qint64(c.audioBytesWritten());
    else
        return 0;
}

template <class C> int audioStarts(const C& c)
{
    if constexpr (requires { c.audioOutputStarts(); })
        return int(c.audioOutputStarts());
    else
        return 0;
}

template <class C> bool waitingForAudio(const C& c)
{
    if constexpr (requires { c.waitingForAudioOutput(); })
        return bool(c.waitingForAudioOutput());
    else
        return false;
}

inline EditorHandle makeEditor()
{
    auto owned = std::make_unique<EditorController>(nullptr, QString());
    // Taken before the ownership moves into the handle. Moving the unique_ptr leaves the object
    // where it is, so the pointer in the closures stays valid.
    EditorController* c = owned.get();
    EditorHooks h;
    // Calls made directly on c, as here, have no fallback: the controller must offer these members
    // or the build fails.
    h.editing = [c] { return c->isEditing(); };
    h.busy = [c] { return c->isBusy(); };
    h.importVideo = [c](const QUrl& url) { importVideo(*c, url); };
    h.openProject = [c](const QUrl& url) { openProject(*c, url); };
    h.newProject = [c] { newProject(*c); };
    h.togglePlayback = [c] { togglePlayback(*c); };
    // The controller is also the context object, so the connection ends with it. Each call adds a
    // further connection, and its action runs at every projectEntered, not just the next one.
    h.onProjectEntered
        = [c](std::function<void()> action) { QObject::connect(c, &EditorController::projectEntered, c, action); };
    h.clipCount = [c] { return int(c->clips().size()); };
    h.musicCount = [c] { return musicCount(*c); };
    h.textCount = [c] { return textCount(*c); };
    h.textModelRows = [c] { return c->timelineTextModelObject()->rowCount(); };
    h.selectClip = [c](int index, bool additive) { selectClip(*c, index, additive); };
    h.selectIndices = [c](const QList<int>& clips, const QList<int>& music, const QStringList& texts) {
        selectIndices(*c, clips, music, texts);
    };
    h.selectMusic = [c](int index, bool additive) { selectMusic(*c, index, additive); };
    h.setClipTransform = [c](const QVariantMap& values) { setClipTransform(*c, values); };
    h.position = [c] { return c->playhead(); };
    h.audioBytesWritten = [c] { return audioBytesWritten(*c); };
    h.audioStarts = [c] { return audioStarts(*c); };
    h.waitingForAudio = [c] { return waitingForAudio(*c); };
    // The agent is reached through its property, as the interface reads it.
    h.agentConnected = [c] {
        // The property is looked up by name at run time. Without an agent the answer is false, and
        // an unknown property gives an invalid variant, which also reads as false.
        QObject* agent = c->agentObject();
        return agent && agent->property("connected").toBool();
    };
    return EditorHandle{std::move(owned), std::move(h)};
}

} // namespace tesk::startup_binding
