/*
 * Joins the editor controller to SpeechServices in both directions. Requests from the interface,
 * such as narrateText or generateMusic, go straight to m_speechServices and return its answer,
 * while setupSpeech passes the service's signals on as the controller's own. The methods with the
 * speech prefix answer what SpeechServices asks of its host: project, selection, playhead, clip
 * operations, commit, save, sign-in and voice data. They add no rules of their own, so the checks
 * of a request belong in SpeechServices and project changes still go through the controller's
 * commit.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "services/Account.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace tesk {

void EditorController::setupSpeech()
{
    // Signal-to-signal connections, so listeners need to know only the controller. They must exist
    // before the first request, or its errors and progress go unheard; a second call would deliver
    // the signals twice.
    connect(&m_speechServices, &SpeechServices::error, this, &EditorController::error);
    connect(&m_speechServices, &SpeechServices::taskCompleted, this, &EditorController::taskCompleted);
    connect(&m_speechServices, &SpeechServices::taskChanged, this, &EditorController::taskChanged);
    connect(&m_speechServices, &SpeechServices::clipOperationsChanged, this, &EditorController::clipOperationsChanged);
    connect(&m_speechServices, &SpeechServices::selectionChanged, this, &EditorController::selectionChanged);
    connect(&m_speechServices, &SpeechServices::historyChanged, this, &EditorController::historyChanged);
    connect(&m_speechServices, &SpeechServices::audioSettingsChanged, this, &EditorController::audioSettingsChanged);
    connect(
        &m_speechServices, &SpeechServices::musicGenerationChanged, this, &EditorController::musicGenerationChanged);
}

SpeechServices& EditorController::speech()
{
    return m_speechServices;
}

bool EditorController::separationActive() const
{
    return m_speechServices.separationActive();
}

bool EditorController::canSeparateSelection() const
{
    return m_speechServices.canSeparateSelection();
}

bool EditorController::separateSelectedAudio(const QString& stem)
{
    return m_speechServices.separateSelectedAudio(stem);
}

bool EditorController::narrateText(const QString& voiceId, const QString& language)
{
    // The empty last argument means no reference recording, so submitNarration insists on a
    // downloaded catalogue voice. A cloned voice arrives through cloneVoice instead.
    return m_speechServices.submitNarration(voiceId, language, {});
}

bool EditorController::cloneVoice(const QUrl& file, const QString& language, bool audio, bool consent)
{
    return m_speechServices.cloneVoice(file, language, audio, consent);
}

QVariantMap EditorController::musicGeneration() const
{
    return m_speechServices.musicGeneration();
}

bool EditorController::generateMusic(const QVariantMap& options, const QUrl& source, const QUrl& reference)
{
    return m_speechServices.generateMusic(options, source, reference);
}

void EditorController::cancelMusicGeneration()
{
    m_speechServices.cancelMusicGeneration();
}

QVariantList EditorController::musicStemOptions() const
{
    return SpeechServices::stemOptionRows();
}

bool EditorController::extractSelectedStem(const QString& stem)
{
    return m_speechServices.extractSelectedStem(stem);
}

// Does nothing, without a message, when no project is open or it has no path yet. A folder that is
// gone and a desktop that refuses to open it end in the same error.
void EditorController::openProjectFolder()
{
    if (!m_doc.editing || m_doc.path.isEmpty())
        return;
    // absolutePath drops the file name: /work/film/a.proj gives /work/film.
    const QFileInfo folder(QFileInfo(m_doc.path).absolutePath());
    if (folder.isDir() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath())))
        return;
    emit error(QStringLiteral("无法打开工程目录"));
}

const Project& EditorController::speechProject() const
{
    // This is the live project, not a copy. Callers that want to edit copy it, change the copy and
    // hand that to speechCommit.
    return m_doc.project;
}

QString EditorController::speechProjectPath() const
{
    return m_doc.path;
}

bool EditorController::speechEditing() const
{
    return m_doc.editing;
}

bool EditorController::speechBusy() const
{
    return m_doc.busy;
}

bool EditorController::speechRecording() const
{
    return m_recording.active;
}

qint64 EditorController::speechPlayhead() const
{
    return playhead();
}

const SelectionLists& EditorController::speechSelection() const
{
    return m_selection.lists;
}

ClipOperationRegistry& EditorController::speechOperations()
{
    // Narration adds its operations here directly, because speechBeginOperation takes only a clip
    // or a music clip.
    return m_operations.registry;
}

const ClipOperationRegistry& EditorController::speechOperations() const
{
    return m_operations.registry;
}

std::shared_ptr<ClipOperation> EditorController::speechBeginOperation(
    const QString& clipId, bool music, const QString& kind, const SourceText& name)
{
    return beginClipOperation(clipId, music, kind, name);
}

void EditorController::speechUpdateOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
{
    updateClipOperation(op, stage, progress);
}

void EditorController::speechFinishOperation(
    const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keep)
{
    finishClipOperation(op, message, keep);
}

void EditorController::speechCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep)
{
    completeClipOperation(op, keep);
}

bool EditorController::speechClipBusy(const QString& clipId) const
{
    return clipBusy(clipId);
}

bool EditorController::speechPreservesBusyClips(const Project& candidate, const QString& exemptKey) const
{
    return preservesBusyClips(candidate, exemptKey);
}

void EditorController::speechPumpOperations()
{
    // One queue serves all: stem extractions and narrations wait in it too, not only separations.
    pumpSeparationQueue();
}

bool EditorController::speechCommit(Project candidate, const EditCommit& how)
{
    // The candidate is moved on, so a caller that passes it with std::move must not read it
    // afterwards.
    return commit(std::move(candidate), {}, how);
}

bool EditorController::speechSave()
{
    return autoSave();
}

void EditorController::speechSaveIfChanged()
{
    autoSaveIfChanged();
}

bool EditorController::speechSignIn()
{
    Account* account = Account::instance();
    // Used at the start of a request; speechSignedIn below only reads the state, for work already
    // under way. Both answer false while there is no Account instance.
    return account && account->requireLogin();
}

bool EditorController::speechSignedIn() const
{
    const Account* account = Account::instance();
    return account && account->loggedIn();
}

QJsonObject EditorController::speechVoice(const QString& voiceId) const
{
    return m_resources.entry(voiceId);
}

bool EditorController::speechVoiceReady(const QString& voiceId) const
{
    // A state without a "ready" value counts as not ready.
    return m_resources.state(voiceId).value(QStringLiteral("ready")).toBool();
}

void EditorController::speechStatus(const QString& source)
{
    setStatus(source);
}

} // namespace tesk
