/*
 * Works on colour material as plain values and files: palette lists, LUT entries as JSON,
 * content-named file copies, a decoded reference picture and label colours kept in the project's
 * library object. List and table functions take their input by value and return the changed copy,
 * so nothing is stored until the caller does it. For a reference frame three functions chain: one
 * picks the clip under the playhead, one turns the playhead into a media time, and one builds the
 * ffmpeg arguments for that time.
 */
#include "editor/Canvas/ColorLibrary.h"

#include "model/settings/Speed.h"
#include "platform/AtomicFile.h"
#include "platform/FfmpegArgs.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace tesk::looks {

namespace {

const QString& labelKey()
{
    static const QString key = QStringLiteral("clipColors");
    return key;
}

// Asks about the path itself, not what it points to, so a link whose target is gone still counts.
bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

QString colorName(const QString& text)
{
    // name() leaves out alpha: "#80ff0000" becomes "#ff0000".
    const QColor color = QColor::fromString(text);
    return color.isValid() ? color.name() : QString();
}

QStringList savedCustomColors(QStringList colors, const QString& name, bool remove)
{
    // Names are compared as exact text, so callers should pass the lowercase form colorName gives.
    // With 127 colours a new one is still added; with 128 the list comes back unchanged.
    if (remove)
        colors.removeAll(name);
    else if (!colors.contains(name) && colors.size() < kMaxCustomColors)
        colors.append(name);
    return colors;
}

QString contentDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QJsonArray readLibraryLuts(const QByteArray& stored)
{
    return QJsonDocument::fromJson(stored).array();
}

QJsonObject libraryLutEntry(const QString& id, const QString& name, const QString& path)
{
    // The path is written twice, as the entry's own and inside the grade properties; both must
    // stay the same.
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("path"), path},
        {QStringLiteral("properties"),
            QJsonObject{{QStringLiteral("gradeLutEnabled"), true}, {QStringLiteral("gradeLutPath"), path},
                {QStringLiteral("gradeLutAmount"), 100}}}};
}

bool holdsLibraryLut(const QJsonArray& entries, const QString& id)
{
    for (const QJsonValue& entry : entries) {
        // An entry without an id gives an undefined value, which equals no string.
        if (entry.toObject().value(QLatin1String("id")) == QJsonValue(id))
            return true;
    }
    return false;
}

QJsonArray withoutLibraryLut(QJsonArray entries, const QString& id)
{
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).toObject().value(QLatin1String("id")) == QJsonValue(id))
            entries.removeAt(i);
    }
    return entries;
}

QString projectLutPath(const QString& projectFolder, const QByteArray& bytes, const QString& fileName)
{
    // The digest keeps copies of different files apart, so a name too long for the file system
    // loses the end of its stem rather than failing the copy.
    const QFileInfo named(fileName);
    // Only the last dot starts the suffix: "warm.v2.cube" splits into stem "warm.v2" and suffix
    // ".cube".
    const QString suffix = named.suffix().isEmpty() ? QString() : QLatin1Char('.') + named.suffix();
    const QString stem = contentDigest(bytes).left(12) + QLatin1Char('-') + named.completeBaseName();
    return QDir(projectFolder).filePath(QStringLiteral("Media/LUT/")) + platform::stemThatFits(stem, suffix) + suffix;
}

bool placeCopy(const QString& folder, const QString& target, const QByteArray& bytes)
{
    // Links are looked for before mkpath, so no folder is created through one of them.
    if (isLink(QFileInfo(folder).absolutePath()) || isLink(folder) || isLink(target) || !QDir().mkpath(folder))
        return false;
    const QFileInfo existing(target);
    // The bytes of an existing file are not compared; a name from projectLutPath already carries
    // their digest.
    if (existing.exists())
        return existing.isFile();
    return platform::writeFileAtomically(target, bytes);
}

QImage readReferencePicture(const QString& path)
{
    const platform::FileRead read = platform::readRegularFile(path, kReferencePictureCap);
    if (!read.ok())
        return {};
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // Widened before multiplying: 50000 x 50000 is 2.5 billion pixels, more than an int holds.
        if (qint64(size.width()) * size.height() > kReferencePixelCap)
            return {};
        // 4000 x 3000 becomes 1024 x 768. The size is the one before rotation, but the box is
        // square, so a turned picture fits as well.
        reader.setScaledSize(size.scaled(kReferenceBox, kReferenceBox, Qt::KeepAspectRatio));
    }
    return reader.read();
}

int referenceSourceClip(const Project& shown, qint64 playhead)
{
    const int at = shown.clipAt(playhead);
    if (at < 0 || !shown.clips.at(at).adjustmentLayer())
        return at;
    int best = -1;
    for (int i = 0; i < shown.clips.size(); ++i) {
        const Clip& clip = shown.clips.at(i);
        const qint64 start = shown.startOf(i);
        if (!clip.enabled || !shown.track(false, clip.lane).visible || clip.adjustmentLayer() || playhead < start
            || playhead >= addTime(start, clip.length()))
            continue;
        // Strictly greater, so of two clips on the same lane the earlier in the list wins.
        if (best < 0 || clip.lane > shown.clips.at(best).lane)
            best = i;
    }
    return best;
}

qint64 referenceFrameTime(const Clip& source, qint64 clipStart, qint64 playhead, const Asset& asset)
{
    if (asset.stillImage)
        return 0;
    const qint64 local = std::clamp<qint64>(playhead - clipStart, 0, std::max<qint64>(0, source.length() - 1));
    // With inMs 2000 and outMs 5000, a playhead 500 ms into the clip reads 2500 forwards and 4499
    // reversed.
    qint64 time = source.reversed ? source.outMs - 1 - local : source.inMs + local;
    if (liveSpeed(source.timing))
        time = speedMediaTime(source.timing, time);
    // At 30 frames per second the step rounds up to 34 ms, so media of 10000 ms is read at 9966 at
    // the latest. Rates of 1 or less count as a full second per frame.
    const qint64 frame = asset.frameRate > 1 ? qint64(std::ceil(1000.0 / asset.frameRate)) : 1000;
    return std::clamp<qint64>(time, 0, std::max<qint64>(0, asset.durationMs - frame));
}

QStringList referenceFrameArguments(const QString& input, qint64 timeMs)
{
    return QStringList{QStringLiteral("-v"), QStringLiteral("error")} + platform::ffmpeg::input(input, {timeMs})
        + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("scale=512:512:force_original_aspect_ratio=decrease"), QStringLiteral("-f"),
            QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("pipe:1")};
}

QJsonObject labelColors(const Project& project)
{
    return project.library.value(labelKey()).toObject();
}

bool labelTargetFree(const Project& project, const QString& id)
{
    for (const Clip& clip : project.clips) {
        if (clip.id == id)
            return !project.track(false, clip.lane).locked;
    }
    for (const MusicClip& clip : project.music) {
        if (clip.id == id)
            return !project.track(true, clip.lane).locked;
    }
    for (const TextClip& text : project.texts) {
        if (text.id == id)
            return !project.textLaneLocked(text.lane);
    }
    return false;
}

QJsonObject labelled(QJsonObject table, const QString& id, const QString& name)
{
    if (name.isEmpty())
        table.remove(id);
    else
        table.insert(id, name);
    return table;
}

// Replaces the whole table, so start from labelColors and change it with labelled, or the other
// labels are lost. The library's other keys stay.
void setLabelColors(Project& project, const QJsonObject& table)
{
    project.library.insert(labelKey(), table);
}

} // namespace tesk::looks
