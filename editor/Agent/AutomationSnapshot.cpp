/*
 * Describes the open project as one JSON object: a row per asset, the ids of what is selected, and
 * the timeline as the project itself captures it. Two local helpers reduce a path to its file name
 * and selection indices to clip ids. Nothing is kept between calls, so an answer holds only for
 * the arguments it was given.
 */
#include "editor/Agent/AutomationSnapshot.h"

#include "platform/LocalFiles.h"

#include <QJsonArray>

namespace tesk::automation {
namespace {

QString fileNamePart(const QString& path)
{
    // A missing separator counts as -1, so a bare name is returned whole; "a/b\c.mp4" is cut at
    // the backslash and gives "c.mp4".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

template <typename List> void appendSelected(QJsonArray& out, const QList<int>& indices, const List& clips)
{
    // An index outside the list is skipped, so the result can be shorter than the selection.
    for (const int index : indices) {
        if (index >= 0 && index < clips.size())
            out.append(clips.at(index).id);
    }
}

} // namespace

QJsonObject snapshot(const Project& project, const SelectionLists& selection, quint64 revision, qint64 playhead)
{
    QJsonArray assets;
    for (const Asset& asset : project.assets) {
        // A virtual asset is never missing, and its path is not looked up.
        const bool missing = !project.virtualAsset(asset.id) && !platform::fileStatus(asset.path).regularFile;
        assets.append(QJsonObject{
            {QStringLiteral("id"), asset.id},
            {QStringLiteral("name"), fileNamePart(asset.path)},
            {QStringLiteral("duration"), asset.durationMs},
            {QStringLiteral("hasAudio"), asset.hasAudio},
            {QStringLiteral("audioOnly"), asset.audioOnly},
            {QStringLiteral("stillImage"), asset.stillImage},
            {QStringLiteral("width"), asset.width},
            {QStringLiteral("height"), asset.height},
            {QStringLiteral("missing"), missing},
        });
    }
    QJsonArray selected;
    appendSelected(selected, selection.clips, project.clips);
    appendSelected(selected, selection.audio, project.music);
    for (const QString& id : selection.texts)
        selected.append(id);
    return {
        {QStringLiteral("ok"), true},
        {QStringLiteral("revision"), static_cast<double>(revision)},
        {QStringLiteral("name"), project.name},
        {QStringLiteral("timelineId"), project.timelineId},
        {QStringLiteral("timeline"), project.captureTimeline()},
        {QStringLiteral("assets"), assets},
        {QStringLiteral("selection"), selected},
        {QStringLiteral("playhead"), playhead},
        {QStringLiteral("duration"), project.length()},
        {QStringLiteral("timeUnit"), QStringLiteral("milliseconds")},
    };
}

} // namespace tesk::automation
