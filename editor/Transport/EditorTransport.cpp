/*
 * Joins the controller to its transport, in both directions. Signals of the transport are passed
 * on as the controller's own, and most playback calls go straight through to it. The short getters
 * towards the end answer from the controller's document, recording, window and canvas state, which
 * the transport does not hold itself. In between, previewMedia describes the monitor's picture
 * from the state of both, and the preview settings are changed here.
 */
#include "editor/EditorController.h"
#include "model/ProjectTime.h"
#include "model/settings/Keyframes.h"
#include "model/settings/VisualSettings.h"
#include "platform/LocalFiles.h"

#include <algorithm>

namespace tesk {

void EditorController::setupTransport()
{
    // The transport receives this controller along with the audio preview, scrub preview and level
    // meter, the same objects the methods below use directly.
    m_transport.attach(*this, m_audioPreview, m_scrubPreview, m_levelMeter);

    // Every mode change reaches the interface, also those no invokable announces itself.
    connect(&m_transport, &Transport::modeChanged, this, &EditorController::transportChanged);
    // Both this signal and modeChanged end in the same controller signal, so one action may
    // announce it twice; readers should cope with repeats.
    connect(&m_transport, &Transport::transportChanged, this, &EditorController::transportChanged);
    connect(&m_transport, &Transport::statusChanged, this, &EditorController::statusChanged);
    connect(&m_transport, &Transport::taskChanged, this, &EditorController::taskChanged);
    // A change passed on here also sets off the mix refresh connected below, just as an edit made
    // by the controller does.
    connect(&m_transport, &Transport::changed, this, &EditorController::changed);
    connect(&m_transport, &Transport::previewChanged, this, &EditorController::previewChanged);
    connect(&m_transport, &Transport::previewPositionChanged, this, &EditorController::previewPositionChanged);
    connect(&m_transport, &Transport::playheadChanged, this, &EditorController::playheadChanged);
    connect(&m_transport, &Transport::textPreviewChanged, this, &EditorController::textPreviewChanged);
    connect(&m_transport, &Transport::clipTransformChanged, this, &EditorController::clipTransformChanged);
    connect(&m_transport, &Transport::videoPlayerChanged, this, &EditorController::videoPlayerChanged);
    connect(&m_transport, &Transport::error, this, &EditorController::error);

    // The mix is made again in the background after the last edit, so play starts at once.
    connect(this, &EditorController::changed, this, [this] {
        // No refresh is scheduled without an open project, while a task is busy or during
        // playback.
        if (m_doc.editing && !m_doc.busy && !m_transport.isPlaying())
            m_transport.mixRefresh().start();
    });
    // These last three connections run the other way: project entry, a failed mix and a new output
    // device are reported to the transport.
    connect(this, &EditorController::projectEntered, &m_transport, &Transport::warmUpAfterEntry);
    connect(&m_audioPreview, &AudioPreview::failed, &m_transport, &Transport::mixFailed);
    connect(&m_preferences, &Preferences::audioDeviceChanged, &m_transport, &Transport::outputDeviceChanged);
}

// Moves the focus to the clip under the playhead, but just while nothing is selected, so a
// selection the user made is left alone. An index out of range, such as -1 over a gap, keeps the
// previous focus.
void EditorController::followPlayheadClip(int clip)
{
    if (!m_selection.lists.empty() || clip < 0 || clip >= m_doc.project.clips.size())
        return;
    const int asset = assetIndex(m_doc.project.clips.at(clip).assetId);
    // The asset is compared as well as the index, because an edit can put another asset's clip at
    // the same index.
    if (m_selection.focus.selectedClip != clip || m_selection.focus.selectedAsset != asset) {
        m_selection.focus.selectedClip = clip;
        m_selection.focus.selectedAsset = asset;
        // The current clip is a selection property; its readers must hear of it.
        emit selectionChanged();
    }
}

void EditorController::setPreviewQuality(int quality)
{
    m_scrubPreview.setQuality(quality);
}

// Choosing the axis sound also turns the axis on. With the axis off and `audio` already true, a
// call with true is therefore still a change and is committed; with the axis on it returns false.
bool EditorController::setPreviewAxisAudio(bool audio)
{
    if (!m_doc.editing || m_doc.busy || m_recording.active
        || (m_doc.project.previewAxis && m_doc.project.previewAxisAudio == audio))
        return false;
    // A running axis preview ends before the setting changes, so the next one starts under the new
    // setting.
    endAxisPreview();
    Project candidate = m_doc.project;
    candidate.previewAxis = true;
    candidate.previewAxisAudio = audio;
    // A setting of the view: playback goes on.
    return commit(std::move(candidate), {},
        EditCommit().keepPlaying().refreshing(EditCommit::Refresh::Nothing).announcing(EditCommit::Announce::Settings));
}

// Entering full screen ends the axis preview; leaving it does not bring the preview back.
void EditorController::setPlayerFullscreen(bool on)
{
    m_window.playerFullscreen = on;
    m_window.appearance.setPlayerFullscreen(m_editorWindowWatch.window(), on);
    if (on)
        endAxisPreview();
}

// Tries the possible pictures in order: a library item, a source asset, then the timeline clip.
// The first two carry index -1, and an empty map means there is no clip picture to show. Readers
// must check for `missing` and for absent keys, since the maps differ in what they hold.
QVariantMap EditorController::previewMedia() const
{
    // A library preview gives way as soon as there is a current clip. Its map has the canvas size
    // and no source.
    if (m_resourceState.libraryPreviewActive && m_transport.currentClip() == -1) {
        return {{QStringLiteral("index"), -1}, {QStringLiteral("width"), m_doc.project.canvasWidth},
            {QStringLiteral("height"), m_doc.project.canvasHeight}, {QStringLiteral("stillImage"), false}};
    }
    const int assetIndex = m_transport.previewedAsset();
    if (m_transport.isAssetPreviewActive() && assetIndex >= 0 && assetIndex < m_doc.project.assets.size()) {
        const Asset& asset = m_doc.project.assets.at(assetIndex);
        const QString file = platform::regularLocalFile(asset.path);
        // An asset whose file is gone still gets a full map, with `missing` set and an empty
        // source. The transform is a default one, as no clip is involved.
        return {{QStringLiteral("missing"), file.isEmpty()}, {QStringLiteral("index"), -1},
            {QStringLiteral("assetPreview"), true},
            {QStringLiteral("source"), file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file)},
            {QStringLiteral("stillImage"), asset.stillImage}, {QStringLiteral("audioOnly"), asset.audioOnly},
            // No cover is recorded for assets until library resources are added with one.
            {QStringLiteral("cover"), QUrl()}, {QStringLiteral("width"), asset.width},
            {QStringLiteral("height"), asset.height}, {QStringLiteral("duration"), asset.durationMs},
            {QStringLiteral("transform"), transformJson(ClipTransform()).toVariantMap()}};
    }
    const int index = m_transport.currentClip();
    if (index < 0 || index >= m_doc.project.clips.size())
        return {};
    qint64 start = m_doc.project.startOf(index);
    qint64 length = m_doc.project.clips.at(index).length();
    // During a video trim the span comes from the trim plan instead of the project. A trim of an
    // audio clip leaves the video clip's span alone.
    if (m_transport.isTrimPreviewActive() && !m_transport.trimPlan().audio) {
        start = m_transport.trimPlan().start;
        length = m_transport.trimPlan().length;
    }
    const qint64 reference = picturePosition();
    // The span is half open: a clip at 1000 with length 500 has a picture at 1499 and none at
    // 1500.
    if (reference < start || reference >= addTime(start, length))
        return {};
    // The visual project may differ from the document, so the clip is looked up again by time. The
    // picture and transform come from that lookup, while `index` in the result still refers to the
    // document's clip list.
    const Project& shown = visualProject();
    const int shownIndex = shown.clipAt(reference);
    if (shownIndex < 0)
        return {};
    const Clip& clip = shown.clips.at(shownIndex);
    const Asset* asset = shown.asset(clip.assetId);
    // A disabled clip, an unknown asset and a virtual asset all yield no media here.
    if (!asset || !clip.enabled || shown.virtualAsset(asset->id))
        return {};
    const QString file = platform::regularLocalFile(asset->path);
    // A missing file still reports the clip's index and span, but no source or size.
    if (file.isEmpty()) {
        return {{QStringLiteral("missing"), true}, {QStringLiteral("index"), index}, {QStringLiteral("start"), start},
            {QStringLiteral("end"), addTime(start, length)}};
    }
    // Keyframes are evaluated at the time inside the source. With inMs 2000, a clip start of 5000
    // and a reference of 5300, `local` is 2000 + 300 = 2300. The offset is held between 0 and the
    // clip's length.
    const qint64 clipStart = shown.startOf(shownIndex);
    const qint64 local
        = addTime(clip.inMs, std::min(clip.length(), std::max<qint64>(0, subTime(reference, clipStart))));
    return {{QStringLiteral("index"), index}, {QStringLiteral("start"), start},
        {QStringLiteral("end"), addTime(start, length)}, {QStringLiteral("inspecting"), false},
        {QStringLiteral("source"), QUrl::fromLocalFile(file)}, {QStringLiteral("stillImage"), asset->stillImage},
        {QStringLiteral("width"), asset->width}, {QStringLiteral("height"), asset->height},
        {QStringLiteral("transform"),
            transformJson(evaluatedTransform(clip.transform, local, 1920, 1080)).toVariantMap()}};
}

QMediaPlayer* EditorController::sourcePlayerObject()
{
    return m_transport.sourcePlayer().mediaPlayer();
}

qint64 EditorController::playhead() const
{
    return m_transport.playhead();
}

bool EditorController::isPreviewReady() const
{
    return m_transport.previewReady();
}

bool EditorController::isAxisPreviewActive() const
{
    return m_transport.isAxisPreviewActive();
}

bool EditorController::isAssetPreviewActive() const
{
    return m_transport.isAssetPreviewActive();
}

// Wider than isAxisPreviewActive: true for the hover axis and also while the playhead is dragged.
bool EditorController::isScrubPreviewActive() const
{
    return m_transport.isAxisPreviewActive() || m_transport.isScrubbing();
}

bool EditorController::isAudioPreparing() const
{
    return m_transport.isAudioPreparing();
}

void EditorController::togglePlayback()
{
    m_transport.togglePlayback();
}

void EditorController::seekTimeline(qlonglong position)
{
    m_transport.seekTimeline(position);
}

// The position counts within the focused clip, not along the timeline as in seekTimeline. Which
// clip that is depends on the focus, which followPlayheadClip moves while nothing is selected.
void EditorController::seek(qlonglong position)
{
    m_transport.seekWithinClip(m_selection.focus.selectedClip, position);
}

qint64 EditorController::audioBytesWritten() const
{
    return m_audioPreview.outputBytes();
}

int EditorController::audioOutputStarts() const
{
    return m_audioPreview.outputStarts();
}

// Playback has been asked for but its sound is still being prepared; preparation without playback
// does not count.
bool EditorController::waitingForAudioOutput() const
{
    return m_transport.isPlaying() && m_transport.isAudioPreparing();
}

// The player is looked up at each call, as the active one may change; callers should not hold on
// to the pointer.
QMediaPlayer* EditorController::player() const
{
    return m_transport.activePlayer()->mediaPlayer();
}

void EditorController::previewAtAxis(qlonglong position)
{
    m_transport.previewAtAxis(position);
}

void EditorController::endAxisPreview()
{
    m_transport.endAxisPreview();
}

void EditorController::scrubPlayhead(qlonglong position)
{
    m_transport.scrubPlayhead(position);
}

void EditorController::endPlayheadScrub()
{
    m_transport.endPlayheadScrub();
}

void EditorController::previewAsset(int index)
{
    m_transport.previewAsset(index);
}

void EditorController::seekAssetPreview(qlonglong position)
{
    m_transport.seekSource(position);
}

void EditorController::endAssetPreview()
{
    m_transport.endAssetPreview();
}

void EditorController::endClipTrimFrame()
{
    m_transport.endTrimFrame();
}

void EditorController::publishPreview()
{
    m_transport.publishPreview();
}

void EditorController::refreshPlayhead()
{
    m_transport.refreshPlayhead();
}

void EditorController::stopPlayback()
{
    m_transport.stopPlayback();
}

// Gives the document as stored. Its counterpart shownProject gives the visual project, the one
// previewMedia takes its picture from.
const Project& EditorController::editedProject() const
{
    return m_doc.project;
}

const Project& EditorController::shownProject() const
{
    return visualProject();
}

QString EditorController::playedPath(const Asset& asset) const
{
    return previewAssetPath(asset);
}

bool EditorController::projectOpen() const
{
    return m_doc.editing;
}

bool EditorController::projectBusy() const
{
    return m_doc.busy;
}

bool EditorController::recordingSound() const
{
    return m_recording.active;
}

bool EditorController::monitorFullscreen() const
{
    return m_window.playerFullscreen;
}

bool EditorController::transformDragging() const
{
    return m_canvas.transformDragActive;
}

// The upper bound for playhead positions, the same timeline limit the hover and scrub previews
// clamp to.
qint64 EditorController::playheadLimit() const
{
    return timelineLimit();
}

QString EditorController::openedProjectPath() const
{
    return m_doc.path;
}

bool EditorController::libraryPreviewShown() const
{
    return m_resourceState.libraryPreviewActive;
}

// Clears the flag and nothing more: no signal is sent, so the caller has to announce the change.
void EditorController::dropLibraryPreview()
{
    m_resourceState.libraryPreviewActive = false;
}

// Stores the text without emitting statusChanged; that signal reaches the interface through the
// connection made in setupTransport.
void EditorController::setTransportStatus(const QString& source)
{
    m_statusSource = source;
}

QString EditorController::transportStatus() const
{
    return m_statusSource;
}

} // namespace tesk
