#pragma once

#include "model/Project.h"

#include <QJsonValue>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace tesk {

// Why a canvas was refused; None when it is accepted.
enum class CanvasRefusal { None, Size, FrameRate };

// The canvas a project may take through the canvas dialog: even sizes 2..8192 and a frame rate
// in (0, 1000].
CanvasRefusal canvasRefusal(int width, int height, double fps);

// The width / height ratio "fit" means: the monitor's media when it has a size, else the first
// asset's when its height is above 0, else the canvas's.
double fitRatio(const Project& project, QSize previewMedia);

// The outcome of the timeline settings: the changed copy, or why there is none.
struct TimelineConfiguration {
    std::optional<Project> project;
    // Set when the refusal is shown to the user.
    QString error;
};

// Applies the canvas menu's options (ratio, ratioLabel, width, height, frameRate, resolutionMode)
// to a copy of `project`; `fit` is the ratio used for ratio 0. The copy may equal the project.
TimelineConfiguration configureTimelineCopy(const Project& project, const QVariantMap& options, double fit);

// The stored form of a project option, or none when the key or the value is not accepted.
std::optional<QJsonValue> projectOptionValue(const QString& key, const QVariant& value);

// Stores the option in the settings document; false when it holds an equal value already.
// Turning free layers off fixes the track order to the computed one.
bool applyProjectOption(Project& project, const QString& key, const QJsonValue& setting);

// Inverts a track flag ("locked", "visible", "muted", "solo") of (audio, lane); false, with the
// project unchanged, when the track has no such control. One solo at a time.
bool toggleTrackFlag(Project& project, bool audio, const QString& control, int lane);

} // namespace tesk
