#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tesk {

struct Project;

// The announcements of the open editor that the code-animation controller follows; the editor
// owns one and forwards its own signals into it.
class CodeAnimationSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The project changed.
    void changed();
    void selectionChanged();
    void previewPositionChanged();
    // A visual setting changed without a project change.
    void visualPropertiesChanged();
};

// What the code-animation side needs of the open editor, implemented by editor/
// (the controller), which creates CodeAnimations and passes itself in. Same shape
// as AgentHost: synchronous calls here, the editor's announcements through
// CodeAnimationSignals, and CodeAnimations' own announcements as its signals.
class CodeAnimationHost {
public:
    virtual ~CodeAnimationHost() = default;

    // A project is open for editing.
    virtual bool animationEditing() const = 0;
    // A long clip task runs; edits are refused meanwhile.
    virtual bool animationBusy() const = 0;
    // The open project and the file it belongs to (empty while it has none).
    virtual const Project& animationProject() const = 0;
    virtual QString animationProjectPath() const = 0;
    // The id of the one selected main clip when nothing else (no other main clip, no music or
    // text clip) is selected; empty otherwise.
    virtual QString animationSoleSelectedClip() const = 0;
    virtual bool animationPlaying() const = 0;
    // Stops playback; the playhead keeps its position.
    virtual void animationStopPlayback() = 0;
    // The playhead, and the time the preview shows (a trim edge or the hover axis over it).
    virtual qint64 animationPlayhead() const = 0;
    virtual qint64 animationPreviewPosition() const = 0;
    // The project as the preview draws it; its code-animation clips carry the open project's
    // documents.
    virtual const Project& animationVisualProject() const = 0;
    // Makes `candidate` the open project and announces it; refused (false, nothing changed) when
    // it is not valid or changes a clip a running task works on. `newUndoPoint` records the state
    // before it as an undo point; otherwise the edit joins the last one.
    virtual bool animationCommit(const Project& candidate, bool newUndoPoint) = 0;
    // The library's preview or commit of an item (a new code-animation clip); true when done.
    virtual bool animationLibraryAction(const QVariantMap& request) = 0;
    virtual CodeAnimationSignals& animationSignals() = 0;
};

} // namespace tesk
