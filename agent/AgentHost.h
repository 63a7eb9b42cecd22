#pragma once

#include <QJsonObject>
#include <QString>

namespace tesk {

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
};

} // namespace tesk
