/*
 * Turns the maps a test passes into text clips and track states and hands both to the model it
 * owns. Each fill builds the two lists from nothing, so they hold no cue or lock of an earlier
 * call.
 */
#pragma once

#include "editor/Text/TextListModels.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// The real subtitle list model for the fake `editor`, filled from what a test gives: cues as
// maps of id, text, start, length, lane and source, and the lanes that are locked.
class TestSubtitles : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* model READ model CONSTANT)

public:
    QObject* model() { return &m_model; }

    Q_INVOKABLE void fill(const QVariantList& cues, const QVariantList& lockedLanes = {})
    {
        QList<tesk::TextClip> clips;
        int lanes = 1;
        for (const QVariant& value : cues) {
            const QVariantMap cue = value.toMap();
            tesk::TextClip clip;
            clip.id = cue.value(QStringLiteral("id")).toString();
            clip.text = cue.value(QStringLiteral("text")).toString();
            clip.startMs = cue.value(QStringLiteral("start")).toLongLong();
            clip.durationMs = cue.value(QStringLiteral("length")).toLongLong();
            clip.lane = cue.value(QStringLiteral("lane")).toInt();
            clip.enabled = true;
            clip.subtitle = QJsonObject{{QStringLiteral("imported"), true}};
            if (cue.contains(QStringLiteral("source")))
                clip.subtitle.insert(QStringLiteral("sourceText"), cue.value(QStringLiteral("source")).toString());
            // Tracks reach up to the highest lane used, and there is at least one: cues on lanes 0
            // and 2 give three tracks.
            lanes = qMax(lanes, clip.lane + 1);
            clips.append(clip);
        }
        QList<tesk::TrackState> tracks(lanes);
        for (const QVariant& lane : lockedLanes) {
            // With three tracks, a locked lane 3 is dropped here, as indexing the list with it
            // would be out of range.
            if (lane.toInt() >= 0 && lane.toInt() < lanes)
                tracks[lane.toInt()].locked = true;
        }
        m_model.setSearch({});
        m_model.setClips(clips, tracks);
    }

private:
    tesk::SubtitleListModel m_model;
};
