#pragma once

#include "agent/AgentHost.h"
#include "model/Project.h"
#include "services/ResourceClient.h"

#include <QJsonObject>
#include <QVariantList>
#include <functional>
#include <memory>

namespace tesk::test {

// The editor as the agent sees it, with lists a test fills in. The resource client is made on
// first use, so that a test can place its stored catalogue and imports before.
struct StandInHost : AgentHost {
    bool editing = true;
    QString folder;
    QVariantList clips;
    QVariantList musicClips;
    QList<TextClip> texts;
    QVariantList assets;
    QVariantList luts;
    QVariantList textPresets;
    QVariantList adjustmentPresets;
    QString timelineId = QStringLiteral("timeline-1");
    std::unique_ptr<ResourceClient> resources;
    QJsonObject snapshot;
    std::function<void()> onSnapshot;
    QJsonObject applied;
    QList<QJsonObject> applyRequests;
    QJsonObject commands;
    QJsonObject commandAnswer;
    QList<QJsonObject> commandRequests;
    // The request history: the project the agent compares, busy, and the restores it asked for.
    Project project;
    bool busy = false;
    int restores = 0;
    std::function<void()> onApply;

    struct UndoPoint : AgentUndoPoint {
        Project saved;
        const Project& project() const override { return saved; }
    };

    bool agentEditing() const override { return editing; }
    QString agentProjectFolder() const override { return folder; }
    QJsonObject automationSnapshot() const override
    {
        if (onSnapshot)
            onSnapshot();
        return snapshot;
    }
    QJsonObject automationApply(const QJsonObject& request) override
    {
        applyRequests.append(request);
        if (onApply)
            onApply();
        return applied;
    }
    QJsonObject automationCommands() const override { return commands; }
    QJsonObject automationCommand(const QJsonObject& request) override
    {
        commandRequests.append(request);
        return commandAnswer;
    }
    QVariantList agentClips() const override { return clips; }
    QVariantList agentMusicClips() const override { return musicClips; }
    const QList<TextClip>& agentTextClips() const override { return texts; }
    QVariantList agentAssets() const override { return assets; }
    QVariantList agentImportedLuts() const override { return luts; }
    QVariantList agentTextPresets() const override { return textPresets; }
    QVariantList agentAdjustmentPresets() const override { return adjustmentPresets; }
    QString agentTimelineId() const override { return timelineId; }
    ResourceClient& agentResources() override
    {
        if (!resources)
            resources = std::make_unique<ResourceClient>();
        return *resources;
    }
    const Project& agentProject() const override { return project; }
    std::shared_ptr<const AgentUndoPoint> agentUndoPoint() const override
    {
        auto point = std::make_shared<UndoPoint>();
        point->saved = project;
        return point;
    }
    void agentRestore(const AgentUndoPoint& point) override
    {
        ++restores;
        project = point.project();
    }
    bool agentBusy() const override { return busy; }
};

// "ok" for a successful result, else its error code.
inline QString errorOf(const QJsonObject& result)
{
    return result.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok")
                                                       : result.value(QStringLiteral("error")).toString();
}

// A row of an editor list.
inline QVariantMap row(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace tesk::test
