#pragma once

#include "TestFiles.h"
#include "agent/AgentHost.h"
#include "agent/EditorAgent.h"
#include "model/Project.h"
#include "services/ResourceClient.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>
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

    bool agentEditing() const override { return editing; }
    QString agentProjectFolder() const override { return folder; }
    QJsonObject automationSnapshot() const override { return {}; }
    QJsonObject automationApply(const QJsonObject&) override { return {}; }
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
};

// A row of an editor list.
inline QVariantMap row(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// An agent with an active session in a project folder of its own.
struct SessionAgent {
    QTemporaryDir dir;
    StandInHost host;
    std::unique_ptr<EditorAgent> agent;

    SessionAgent()
    {
        host.folder = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(host.folder);
        agent = std::make_unique<EditorAgent>(host);
        agent->projectEntered();
    }

    // A file written outside the project folder, as a URL to attach.
    QUrl file(const QString& name, const QByteArray& bytes = "x")
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return QUrl::fromLocalFile(path);
    }
    QVariantMap entry(qsizetype index) const { return agent->referenceList().at(index).toMap(); }
    QString session() const { return agent->sessionDirectory(); }
};

} // namespace tesk::test
