#pragma once

#include "model/Project.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tesk {

// Cover pictures of the project list: the project's first visible moment, 384 x 216.
inline constexpr int kCoverWidth = 384;
inline constexpr int kCoverHeight = 216;

// The project file path carried by a cover id "<url-safe base64 of the path>/<stamp>".
QString coverPathFromId(const QString& id);

// The earliest start of visible content: enabled clips on visible video lanes that are no
// adjustment layers and whose media file exists, and enabled texts on visible text lanes.
std::optional<qint64> coverTime(const Project& project);

// One still frame at `mediaMs`, fitted into 768 x 432; null when it cannot be read.
QImage coverFrame(const Asset& asset, qint64 mediaMs);

// The cover of the project file at `path`, or the placeholder.
QImage projectCover(const QString& path);

// The dark card with the product's initial shown when there is nothing to draw.
QImage coverPlaceholder();

} // namespace tesk
