#pragma once

#include "model/Project.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace tesk {

// The text clips of the timeline's text lanes, one row per clip: its map and whether it is
// selected.
class TimelineTextModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { ClipData = Qt::UserRole, ClipSelected };

    explicit TimelineTextModel(QObject* parent = nullptr);
    ~TimelineTextModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Nothing happens when the list is unchanged.
    void setClips(const QList<TextClip>& clips);
    void setSelection(const QSet<QString>& ids);

    const QSet<QString>& selection() const { return m_selection; }

private:
    QList<TextClip> m_clips;
    QSet<QString> m_selection;
};

// The rows of the subtitle editor. Rows carry no roles until the subtitle
// editor is built.
class SubtitleListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SubtitleListModel(QObject* parent = nullptr);
    ~SubtitleListModel() override;

    // Whether `clip` is a subtitle cue: recognised ("auto") or imported or made by hand
    // ("imported").
    static bool isSubtitle(const TextClip& clip);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Nothing happens when both lists are unchanged.
    void setClips(const QList<TextClip>& clips, const QList<TrackState>& tracks);

private:
    QList<TextClip> m_clips;
    QList<TrackState> m_tracks;
};

} // namespace tesk
