#include "editor/Text/TextListModels.h"

namespace tesk {

TimelineTextModel::TimelineTextModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

TimelineTextModel::~TimelineTextModel() = default;

int TimelineTextModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant TimelineTextModel::data(const QModelIndex&, int) const
{
    return {};
}

void TimelineTextModel::setClips(const QList<TextClip>& clips)
{
    if (clips == m_clips)
        return;
    beginResetModel();
    m_clips = clips;
    endResetModel();
}

void TimelineTextModel::setSelection(const QSet<QString>& ids)
{
    m_selection = ids;
}

SubtitleListModel::SubtitleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SubtitleListModel::~SubtitleListModel() = default;

int SubtitleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant SubtitleListModel::data(const QModelIndex&, int) const
{
    return {};
}

void SubtitleListModel::setClips(const QList<TextClip>& clips, const QList<TrackState>& tracks)
{
    if (clips == m_clips && tracks == m_tracks)
        return;
    beginResetModel();
    m_clips = clips;
    m_tracks = tracks;
    endResetModel();
}

} // namespace tesk
