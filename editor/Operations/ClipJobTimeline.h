#pragma once

#include "model/Project.h"

#include <QString>
#include <functional>
#include <optional>

namespace tesk {

// What a finished clip job made of the timeline it started on.
struct ClipJobEdit {
    // Non-empty: the job ends with this message and nothing changes.
    QString failure;
    // Runs once the result is the project, when the job's timeline is the current one.
    std::function<void()> select;
};
using ClipJobEditor = std::function<ClipJobEdit(Project&)>;

// The project a clip job's result goes into: a copy of `current`, with timeline `timelineId`
// restored from the last snapshot of that id when it is not the current one. None when that
// timeline is gone or its snapshot does not restore.
std::optional<Project> clipJobTimeline(const Project& current, const QString& timelineId);

// `current` with what a job changed on another timeline folded back: the assets and library of
// `edited` and its timeline in place of that timeline's last snapshot.
Project foldClipJobTimeline(const Project& current, const Project& edited);

// The project's "Media" folder, where clip jobs write, made when missing: the folder of
// `projectFile` + "/Media". Empty when it cannot be made or is a link.
QString clipJobMediaFolder(const QString& projectFile);

} // namespace tesk
