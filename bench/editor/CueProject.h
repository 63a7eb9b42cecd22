#pragma once

#include "model/Project.h"
#include "model/settings/TextStyle.h"

namespace tesk::bench {

constexpr int kCues = 4096;
constexpr qint64 kCueMs = 1500;

// 4,096 subtitle cues end to end on four lanes, each with a full text style, a highlight and a
// few markers.
inline Project cueProject()
{
    Project project;
    project.textTracks = {TrackState{}, TrackState{}, TrackState{}, TrackState{}};
    const QJsonObject style = textStyleDefaults();
    for (int i = 0; i < kCues; ++i) {
        TextClip clip;
        clip.id = QStringLiteral("cue-%1").arg(i);
        clip.text = QStringLiteral("第 %1 句字幕，说了一些话").arg(i);
        clip.startMs = (i / 4) * kCueMs;
        clip.durationMs = kCueMs;
        clip.lane = i % 4;
        clip.enabled = true;
        clip.fontSize = 48;
        clip.highlights = {QStringLiteral("字幕")};
        clip.markers = {100, 700};
        clip.subtitle = {{QStringLiteral("imported"), true}, {QStringLiteral("format"), QStringLiteral("srt")}};
        clip.transform.visual = style;
        project.texts.append(clip);
    }
    return project;
}

} // namespace tesk::bench
