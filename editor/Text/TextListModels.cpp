#include "editor/Text/TextListModels.h"

#include "editor/Text/TextLists.h"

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

QVariant TimelineTextModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const TextClip& clip = m_clips.at(index.row());
    if (role == ClipData)
        return textClipMap(clip);
    if (role == ClipSelected)
        return m_selection.contains(clip.id);
    return {};
}

QHash<int, QByteArray> TimelineTextModel::roleNames() const
{
    return {{ClipData, QByteArrayLiteral("clipData")}, {ClipSelected, QByteArrayLiteral("clipSelected")}};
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
    if (ids == m_selection)
        return;
    m_selection = ids;
    if (!m_clips.isEmpty())
        emit dataChanged(index(0), index(int(m_clips.size()) - 1), {ClipSelected});
}

SubtitleListModel::SubtitleListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SubtitleListModel::~SubtitleListModel() = default;

bool SubtitleListModel::isSubtitle(const TextClip& clip)
{
    return clip.subtitle.value(QLatin1String("auto")) == QJsonValue(true)
        || clip.subtitle.value(QLatin1String("imported")) == QJsonValue(true);
}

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
