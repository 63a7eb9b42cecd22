#pragma once

#include "editor/ClipOperation.h"
#include "editor/History/EditCommit.h"
#include "editor/Speech/SpeechState.h"
#include "model/Project.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace tesk {

class ClipOperationRegistry;
struct SelectionLists;

// What the speech and music jobs ask of the editor that owns them: the open project and its
// selection, the clip operation registry with its scheduler, the sign-in, the downloaded
// voices, and the one edit commit their results go through.
class SpeechHost {
public:
    virtual ~SpeechHost() = default;
    virtual const Project& speechProject() const = 0;
    virtual QString speechProjectPath() const = 0;
    virtual bool speechEditing() const = 0;
    // An import batch or a long edit holds the project.
    virtual bool speechBusy() const = 0;
    virtual bool speechRecording() const = 0;
    virtual qint64 speechPlayhead() const = 0;
    virtual const SelectionLists& speechSelection() const = 0;

    // The registry of background clip operations, and the scheduler's acts on it.
    virtual ClipOperationRegistry& speechOperations() = 0;
    virtual const ClipOperationRegistry& speechOperations() const = 0;
    virtual std::shared_ptr<ClipOperation> speechBeginOperation(
        const QString& clipId, bool music, const QString& kind, const SourceText& name)
        = 0;
    virtual void speechUpdateOperation(const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
        = 0;
    virtual void speechFinishOperation(const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keep)
        = 0;
    virtual void speechCompleteOperation(const std::shared_ptr<ClipOperation>& op, bool keep) = 0;
    virtual bool speechClipBusy(const QString& clipId) const = 0;
    // Whether `candidate` leaves the clips of every other running operation as they were found.
    virtual bool speechPreservesBusyClips(const Project& candidate, const QString& exemptKey) const = 0;
    // Starts the waiting operations that may run now.
    virtual void speechPumpOperations() = 0;

    // The edit commit of a result; false when the candidate was refused.
    virtual bool speechCommit(Project candidate, const EditCommit& how) = 0;
    // Saves the project (a job's files go next to it); false when that failed.
    virtual bool speechSave() = 0;
    virtual void speechSaveIfChanged() = 0;
    // Asks for the sign-in when there is none; true while signed in.
    virtual bool speechSignIn() = 0;
    virtual bool speechSignedIn() const = 0;
    // The catalogue entry of a voice, and whether its files are downloaded.
    virtual QJsonObject speechVoice(const QString& voiceId) const = 0;
    virtual bool speechVoiceReady(const QString& voiceId) const = 0;
    // The status line's source text.
    virtual void speechStatus(const QString& source) = 0;
};

// The editor's speech and music jobs: vocal separation, voice conversion, narration of text
// clips, music generation and stem extraction. It owns their service clients, the reference
// decoding and the music generation's state, runs the ffmpeg steps between service calls, and
// puts each result into the project through the host's commit. The controller forwards its
// invokables here and re-announces what it reports.
class SpeechServices : public QObject {
    Q_OBJECT

public:
    explicit SpeechServices(SpeechHost& host, QObject* parent = nullptr);

    // ---- Separation and voice conversion ----
    bool separationActive() const;
    bool canSeparateSelection() const;
    // One operation per eligible selected clip, "vocals" or "instrumental".
    bool separateSelectedAudio(const QString& stem);
    void startSeparation(const std::shared_ptr<ClipOperation>& op);
    // Puts a downloaded stem or converted voice (of `generatedMs`, 0 for a stem) into the clip:
    // used as it is, or merged into a copy of the clip's media first.
    void applySpeechAudio(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 generatedMs);
    void applySeparatedResult(
        const std::shared_ptr<ClipOperation>& op, const QString& path, bool videoMerged, bool fullLength);
    void cancelSeparation();

    // ---- Narration and voice cloning ----
    // Narration of the selected text clips with a downloaded catalogue voice, or with the user's
    // own voice when `referencePcm` holds it.
    bool submitNarration(const QString& voiceId, const QString& language, const QByteArray& referencePcm);
    // Places a narrated file under its text clip, on the first free audio lane.
    void placeNarration(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 durationMs);
    // Decodes the reference recording; then narrates the selected texts in that voice, or with
    // `audio` converts the voice of the one selected clip. True when the decoding started.
    bool cloneVoice(const QUrl& file, const QString& language, bool audio, bool consent);
    // Converts the voice of a registered "clone" operation; "vc-personal" needs the PCM that
    // the user's reference decoded to.
    void startCloneSpeech(const std::shared_ptr<ClipOperation>& op, const QString& mode, const QByteArray& pcm);

    // ---- Music generation ----
    // {active, stage, progress} while a generation runs and has reported; empty otherwise.
    QVariantMap musicGeneration() const;
    bool generateMusic(const QVariantMap& options, const QUrl& source, const QUrl& reference);
    void cancelMusicGeneration();
    // Adds a generated file to the library and, on a new lane at the playhead it was asked at,
    // to its timeline.
    void musicGenerated(const MusicContext& context, const QString& path, qint64 durationMs);

    // ---- Stem extraction ----
    // The 12 stems as [id, label].
    static QVariantList stemOptionRows();
    bool extractSelectedStem(const QString& stem);
    void startStemExtraction(const std::shared_ptr<ClipOperation>& op, const QString& stem);
    void applyExtractedStem(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 durationMs);

signals:
    // Re-announced by the controller under the same names. A message leaves in its source
    // form; the window words it while it shows it, so a change of language rewords it.
    void error(const QString& message);
    void taskCompleted(const QString& message);
    void taskChanged();
    void clipOperationsChanged();
    void selectionChanged();
    void historyChanged();
    void audioSettingsChanged();
    void musicGenerationChanged();

private:
    const Project& project() const { return m_host.speechProject(); }

    void mergeSpeechAudio(const std::shared_ptr<ClipOperation>& op, const QString& path, qint64 generatedMs);
    void startNarration(const std::shared_ptr<ClipOperation>& op, const NarrationRequest& request);
    void referenceDecoded(QProcess* process, const ReferenceContext& context);
    void stemSourceReady(const std::shared_ptr<ClipOperation>& op, QProcess* process, const QString& stem,
        const QString& source, const QString& output);

    SpeechHost& m_host;
    SpeechState m_state;
};

} // namespace tesk
