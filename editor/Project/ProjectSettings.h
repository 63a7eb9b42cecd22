#pragma once

#include "model/Project.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace tesk {

// The settings document under "projectSettings" in the project's library, read with its
// defaults: a key that is absent or of another JSON type reads as its default.
struct ProjectSettings {
    QString colorSpace = QStringLiteral("Rec.709 SDR");
    bool floatPipeline = false;
    QString importMode = QStringLiteral("reference");
    bool freeLayers = true;
    bool proxyEnabled = false;
    // The open timeline's entry of "timelines".
    QString ratioLabel = QStringLiteral("适应");
    QString resolutionMode = QStringLiteral("auto");
};

QJsonObject projectSettingsDocument(const Project& project);
void storeProjectSettingsDocument(Project& project, const QJsonObject& document);
ProjectSettings readProjectSettings(const Project& project);

// What the inspector's project page shows, beside what the project holds itself.
struct ProjectInfoContext {
    QString name;
    QString path;
    QString timelineDisplayName;
};

// The 16 keys of `projectInfo`.
QVariantMap projectInfoMap(const Project& project, const ProjectInfoContext& context);

// "w:h" reduced by the greatest common divisor; a zero side makes the divisor the other side.
QString canvasRatioText(int width, int height);

// The 8 keys of `musicSettings` for music clip `index`; empty for an index out of range.
QVariantMap musicSettingsMap(const Project& project, int index);

// The 5 keys of `videoTrack` (audio false) or `audioTrack` (audio true): the main track's flags
// and whether it is heard.
QVariantMap mainTrackSummary(const Project& project, bool audio);

} // namespace tesk
