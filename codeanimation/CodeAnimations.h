#pragma once

#include "codeanimation/CodeAnimationHost.h"
#include "codeanimation/CodeHostLauncher.h"
#include "model/Project.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace tesk {

class CodeAnimationRenderer;
struct Clip;

// The editor side of code-animation clips: the inspector's state of the selected clip, its
// source drafts and edits (each one candidate project, validated, with undo runs of 900 ms per
// clip), node commands for the page, new clips and embedded 3D models, and one renderer per
// clip near the playhead whose frames the monitor shows. GUI thread only.
class CodeAnimations : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap selectionRect READ selectionRect NOTIFY rectChanged)

public:
    explicit CodeAnimations(CodeAnimationHost& host, QObject* parent = nullptr);
    // Every renderer still here ends with its host before this returns.
    ~CodeAnimations() override;

    // The inspector's view of the selected clip: `available`, `id` and `visualEditing` always;
    // the document, its timing and lock with a selected clip; the page's state with its renderer.
    QVariantMap state() const;
    // The rectangle of the node selected in the page; empty without a selected clip or renderer.
    QVariantMap selectionRect() const;
    // A copy of the clip's last rendered frame; null while it has no renderer.
    QImage frame(const QString& clipId) const;
    // The selected code-animation clip: the one main clip selected, alone, carrying a document.
    Q_INVOKABLE QString selected() const;

    Q_INVOKABLE void setVisualEditing(bool visual);
    // Ends the undo run: the next commit records its own undo point.
    Q_INVOKABLE void finishEdit();
    // Keeps a source edit of the selected clip (the map holds `clipId`) and writes it 160 ms
    // after the last one.
    Q_INVOKABLE void stageSource(const QVariantMap& source);
    // Writes a pending draft now, unless it belongs to another project or timeline.
    Q_INVOKABLE void flushDraft();
    // The whole document of the selected clip at once; its `version`, `engine` and embedded model
    // are completed from the clip.
    Q_INVOKABLE bool setSource(const QVariantMap& document);
    Q_INVOKABLE bool setProps(const QVariantMap& values);
    Q_INVOKABLE bool setFps(double fps);
    Q_INVOKABLE bool clearModel3D();
    // Embeds a GLB or glTF file as the selected clip's model; empty on success, else the message.
    Q_INVOKABLE QString importModel3D(const QUrl& file);
    // Forwards a node command ("select", "pick", "add", "patch", "remove", "preview") to the page.
    Q_INVOKABLE bool command(const QVariantMap& command);
    // A new code-animation clip at `time`, or at the playhead when it is negative.
    Q_INVOKABLE bool add(qint64 time = -1);
    // Writes `document` into the clip (the selected one when `clipId` is empty) as one candidate
    // project; false, with the project unchanged, when anything refuses it.
    bool commit(const QJsonObject& document, const QString& clipId);

    // Gives every clip at, just ahead of or selected at the preview time a renderer with the
    // frame of that time, and lets the others go.
    void sync();
    // The clip's renderer in the pool, or null.
    CodeAnimationRenderer* renderer(const QString& clipId) const { return m_renderers.value(clipId); }
    qsizetype rendererCount() const { return m_renderers.size(); }

signals:
    void changed();
    void rectChanged();
    void frameChanged(const QString& clipId);

private:
    CodeAnimationRenderer* ensure(const QString& clipId);
    // ensure for one of the laid-out clips, whose renderer never makes the pool hold one of a clip
    // the project lost.
    CodeAnimationRenderer* ensureLaidOut(const QString& clipId);
    // A renderer for the clip, without a host, its signals connected.
    CodeAnimationRenderer* makeRenderer(const QString& clipId);
    // Takes the clip's renderer out of the pool; it is retired at the end of this turn of the
    // event loop (retireLetGo), so a playhead step only lets it go.
    void retire(const QString& clipId);
    void retireLetGo();
    void retireAll();
    // Renderers made ahead for the shown clips that have none, and none for clips that are gone.
    void prepareRenderers();
    void syncPass();
    // The code-animation clips of the shown project, laid out again only when its clips or its
    // lanes changed: every playhead step walks them.
    struct SyncClip {
        QString id;
        qint64 start = 0;
        qint64 length = 0;
        qint64 in = 0;
        qint64 out = 0;
        bool reversed = false;
        bool shown = false;
        QJsonObject document;
        // The page draws whole frames of the document's rate: a step within the frame last
        // asked of `sentTo` asks nothing.
        double fps = 30;
        // The rate when it is whole (most are), else 0.
        qint64 wholeFps = 0;
        qint64 lastFrame = 0;
        qint64 sentFrame = -1;
        // The clip's renderer in the pool since it was last asked for a frame; retiring it
        // clears this.
        CodeAnimationRenderer* sentTo = nullptr;
        // The preview times [near, far) at which the clip is under or just ahead of the playhead
        // (none while it is not shown).
        qint64 near = 0;
        qint64 far = 0;
    };
    void prepareSyncClips(const Project& shown);
    // The clips active at `t` with `selected`, and the span of preview times around `t` over
    // which the same ones stay active.
    void findActiveClips(qint64 t, const QString& selected);
    const Clip* openClip(const QString& clipId) const;
    // selected() while editing, looked for among the clips again only when the selected clip or
    // the clips changed since the last step.
    const QString& stepSelected();
    bool locked(const Clip& clip) const;
    // Version and engine when missing, and the clip's stored model, which a source edit keeps.
    void complete(QJsonObject& document, const QString& clipId) const;
    // The selected clip's document when it is version 2 (the only one props and fps apply to).
    QJsonObject currentDocument() const;
    void dropDraft();
    void onSourceChanged(const QString& clipId, const QString& source);

    CodeAnimationHost& m_host;
    // Starts the hosts of the renderers below off this thread; it outlives every one of them.
    CodeHostLauncher m_launcher;
    QHash<QString, CodeAnimationRenderer*> m_renderers;
    // Renderers without a host, made when the clips changed or a renderer was retired, for
    // shown clips that have none in the pool: the step that first asks a clip for a frame finds
    // its renderer made and connected.
    QHash<QString, CodeAnimationRenderer*> m_prepared;
    // Renderers let go of during this turn of the event loop, with their clips; retired at its
    // end, with the renderers' lines of the turn.
    QList<std::pair<QString, CodeAnimationRenderer*>> m_letGo;
    TurnEndWork m_retireAtTurnEnd{[this] { retireLetGo(); }};
    QString m_syncProjectPath;
    QString m_syncTimelineId;
    QString m_lastCommitClip;
    QElapsedTimer m_commitTimer;
    QHash<QString, quint64> m_lastUse;
    QList<Clip> m_syncSource;
    QMap<int, TrackState> m_syncLanes;
    bool m_syncMainShown = true;
    bool m_syncPrepared = false;
    QList<SyncClip> m_syncClips;
    // The laid-out clips' ids, each with its place in m_syncClips.
    QHash<QString, qsizetype> m_syncIndex;
    // Every time at which a shown clip becomes or stops being active, sorted, each once: between
    // two of them the active clips stay the same, so a step within [m_activeFrom, m_activeTo)
    // under the same selection looks at no other clip.
    QList<qint64> m_syncBoundaries;
    QList<qsizetype> m_activeClips;
    qint64 m_activeFrom = 0;
    qint64 m_activeTo = 0;
    QString m_activeSelected;
    QString m_stepSole;
    QList<Clip> m_stepSoleClips;
    QString m_stepSelected;
    // Renderers of clips no longer in the project are looked for after the clips changed.
    bool m_syncSweep = false;
    quint64 m_useCounter = 0;
    bool m_visualEditing = true;
    bool m_syncRunning = false;
    bool m_syncAgain = false;
    QTimer m_draftTimer;
    QVariantMap m_draft;
    QString m_draftProjectPath;
    QString m_draftTimelineId;
};

} // namespace tesk
