#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

namespace tesk {

class ResourceClient;
struct Project;
struct TextClip;

// An undo point of the editor, taken just before an agent request, that the agent holds so the
// request can be taken back. What it keeps beyond the project is the editor's own.
class AgentUndoPoint {
public:
    virtual ~AgentUndoPoint() = default;
    virtual const Project& project() const = 0;
};

// What the editing agent needs of the open editor, implemented by editor/ (the
// controller), which creates the agent and passes itself in.
//
// The shape for every object a lower folder hands to the controller: synchronous
// reads and commands the object must make (read the project, apply an edit with
// undo) are virtual calls on this host; what the object announces (a request
// done, a failure) are its own signals, which the controller connects. Members
// come with the features that call them; a rename is a build error on both sides.
class AgentHost {
public:
    virtual ~AgentHost() = default;

    // A project is open for editing.
    virtual bool agentEditing() const = 0;
    // The absolute folder of the open project's file; empty while it has none.
    virtual QString agentProjectFolder() const = 0;
    // What the agent reads of the open project before it edits: the revision
    // its edits must quote, the timeline, the assets and the selection.
    virtual QJsonObject automationSnapshot() const = 0;
    // One batch of edits, applied whole as one undo step or not at all; the
    // answer names the revision after it or the code of the first failure.
    virtual QJsonObject automationApply(const QJsonObject& request) = 0;
    // The catalogue of the editor's scriptable methods with the state of its objects, and one
    // property write or method call of it.
    virtual QJsonObject automationCommands() const = 0;
    virtual QJsonObject automationCommand(const QJsonObject& request) = 0;

    // The things an @-mention may name, as the editor lists them to the interface, in the
    // order they are offered: the timeline's video clips, its music clips, the open project's
    // text clips, the assets, the imported LUTs, the local text presets and the adjustment
    // presets. Each row is a map with at least "id" and "name".
    virtual QVariantList agentClips() const = 0;
    virtual QVariantList agentMusicClips() const = 0;
    virtual const QList<TextClip>& agentTextClips() const = 0;
    virtual QVariantList agentAssets() const = 0;
    virtual QVariantList agentImportedLuts() const = 0;
    virtual QVariantList agentTextPresets() const = 0;
    virtual QVariantList agentAdjustmentPresets() const = 0;
    // The id of the timeline being edited.
    virtual QString agentTimelineId() const = 0;
    // The editor's catalogue of online resources and the user's imports.
    virtual ResourceClient& agentResources() = 0;

    // The request history. The open project, compared to tell whether anything changed it.
    virtual const Project& agentProject() const = 0;
    // The present state as an undo point.
    virtual std::shared_ptr<const AgentUndoPoint> agentUndoPoint() const = 0;
    // Puts an undo point's state back as one step of the editor's own undo.
    virtual void agentRestore(const AgentUndoPoint& point) = 0;
    // An export or another long task holds the editor, or a clip operation is pending.
    virtual bool agentBusy() const = 0;
};

} // namespace tesk
