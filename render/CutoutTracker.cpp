/*
 * Follows painted strokes through a clip by way of a temporary file of raw gray frames.
 * trackCutout runs the steps in a fixed order: decode fills a FrameCache from a child process, the
 * finished file is mapped as one block in which frame k starts at k * frameBytes, and each group
 * of strokes is followed through that block outwards from its reference frame. The strokes are
 * rewritten only after the mapping has succeeded. Frame numbers and source times are converted
 * with the rate from cutoutTrackingRate, and points leave as fractions of the size from
 * cutoutTrackingSize, so the record doesn't depend on the tracking size.
 */
#include "render/CutoutTracker.h"

#include "platform/FrameSpan.h"
#include "platform/LocalFiles.h"
#include "platform/ProcessPriority.h"
#include "render/CutoutStrokes.h"
#include "render/CutoutWarp.h"
#include "render/RegionMotion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace tesk {

namespace {

constexpr int kLongestSide = 512;
constexpr int kShortestSide = 24;
constexpr double kHighestRate = 120;
constexpr qint64 kLargestCache = qint64(2147483648LL);
// At 120 frames per second this is reached after about 833 seconds of source, at 25 after 4000.
constexpr qint64 kMostFrames = 100000;

// The clip's part of its source as small gray frames.
platform::FrameSpan trackedSpan(const QString& source, const Clip& clip, double rate, QSize size)
{
    platform::FrameSpan span;
    span.path = source;
    span.range = {clip.inMs};
    span.lengthMs = clip.outMs - clip.inMs;
    span.rate = rate;
    span.size = size;
    return span;
}

// A stroke's reference time as an integer, or `fallback` when it has none.
qint64 strokeTime(const QJsonValue& value, qint64 fallback)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return fallback;
    // Up to this bound a double holds every integer exactly. The clamp also keeps llround inside
    // the range of 64 bits, since its result for something like 1e300 is unspecified.
    constexpr double bound = 9007199254740992.0; // 2^53
    return qint64(std::llround(std::clamp(value.toDouble(), -bound, bound)));
}

// Turns tracking pixels into frame fractions: (256, 144) at 512 × 288 becomes [0.5, 0.5].
QJsonArray pointsJson(const std::array<QPointF, 9>& points, QSize size)
{
    QJsonArray list;
    for (const QPointF& p : points)
        list.append(QJsonArray{p.x() / size.width(), p.y() / size.height()});
    return list;
}

// The box of the coverage's pixels above 8; empty when there are none.
QRect coverageBox(const QImage& coverage)
{
    // The minima start past the last pixel and the maxima before the first, so the first pixel
    // found sets all four and maxX stays -1 when there is none.
    int minX = coverage.width();
    int minY = coverage.height();
    int maxX = -1;
    int maxY = -1;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* line = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width(); ++x) {
            if (line[x] > 8) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // The corners are inclusive: columns 10 to 19 give a box 10 wide.
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// The decoded frames in the private temporary folder, removed with it.
class FrameCache {
public:
    FrameCache()
        : m_folder(QDir::tempPath() + QStringLiteral("/tesk-cutout-XXXXXX"))
    {
        if (m_folder.isValid()) {
            m_file.setFileName(m_folder.filePath(QStringLiteral("frames.gray")));
            m_open = m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly);
        }
    }
    ~FrameCache()
    {
        if (m_mapped)
            m_file.unmap(m_mapped);
    }

    bool open() const { return m_open; }
    qint64 size() const { return m_size; }

    // Succeeds on empty input, because a read that timed out brings no bytes. A short write counts
    // what was stored and answers false.
    bool append(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return true;
        const qint64 written = m_file.write(bytes);
        if (written > 0)
            m_size += written;
        return written == bytes.size();
    }

    const uchar* map()
    {
        // Bytes still in the file object's buffer would be missing from the mapping, so they are
        // written out first. The mapping covers the size at this moment, so appending has to be
        // over.
        if (!m_file.flush())
            return nullptr;
        m_mapped = m_file.map(0, m_size);
        return m_mapped;
    }

    void unmap()
    {
        if (m_mapped)
            m_file.unmap(m_mapped);
        // Cleared so that the destructor doesn't unmap a second time.
        m_mapped = nullptr;
    }

private:
    // Declared before the file so that it is destroyed after it: the file is closed by the time
    // the folder is removed.
    QTemporaryDir m_folder;
    QFile m_file;
    bool m_open = false;
    qint64 m_size = 0;
    uchar* m_mapped = nullptr;
};

// With both flags false the decoding failed and the error text is set.
struct Decoding {
    bool ok = false;
    bool cancelled = false;
};

// Runs the decoder into the cache; on failure `error` says why, on cancellation it stays empty.
Decoding decode(const QString& program, const QStringList& arguments, FrameCache& cache, qint64 expectedBytes,
    const std::function<bool()>& cancelled, const std::function<void(double)>& progress, QString& error)
{
    Decoding result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With no input to wait for and its messages discarded, the child can't block on either
    // stream; only its output has to be drained.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardOutput);
    platform::endWithEditor(process);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(3000)) {
        error = QStringLiteral("无法启动抠像跟随分析");
        // The wait may have run out while the process was still starting, so it is stopped rather
        // than left to run on.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        return result;
    }
    while (process.state() != QProcess::NotRunning) {
        if (cancelled()) {
            result.cancelled = true;
            break;
        }
        // Waits at most 70 ms, which bounds how long a cancellation goes unnoticed while the
        // decoder is silent. The wait also lets QProcess notice the end of the child without an
        // event loop.
        process.waitForReadyRead(70);
        if (!cache.append(process.readAllStandardOutput())) {
            error = QStringLiteral("抠像跟随缓存写入失败");
            break;
        }
        if (cache.size() > kLargestCache) {
            error = QStringLiteral("抠像跟随缓存超出可用范围");
            break;
        }
        // Decoding fills the first 0.45 of the progress: half of the expected bytes gives 0.225.
        // The expected size is an estimate, hence the cap at 1.
        progress(std::min(1.0, double(cache.size()) / double(expectedBytes)) * 0.45);
    }
    // An error text marks a failed loop here, so `error` has to be empty when the call begins. The
    // child may still be running after a break and is stopped before returning.
    if (result.cancelled || !error.isEmpty()) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    // The process can end with output still unread; without this last read the final frames would
    // be lost.
    const bool stored = cache.append(process.readAllStandardOutput());
    if (!stored || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("抠像跟随画面读取失败");
        return result;
    }
    // Checked again because the last read came after the loop's own check.
    if (cache.size() > kLargestCache) {
        error = QStringLiteral("抠像跟随缓存超出可用范围");
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

QSize cutoutTrackingSize(const Asset& asset)
{
    QSize size(std::max(0, asset.width), std::max(0, asset.height));
    // 1920 × 1080 becomes 512 × 288, while 300 × 200 stays as it is. A very flat 4000 × 20 is
    // scaled down and its height then raised to 24, which changes the proportions but not the
    // meaning of points stored as fractions.
    if (std::max(size.width(), size.height()) > kLongestSide)
        size = size.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio);
    return {std::max(kShortestSide, size.width()), std::max(kShortestSide, size.height())};
}

double cutoutTrackingRate(const Asset& asset)
{
    // NaN needs its own test: it compares false with 0, and std::min would hand it on.
    if (std::isnan(asset.frameRate) || asset.frameRate <= 0)
        return kHighestRate;
    return std::min(asset.frameRate, kHighestRate);
}

QJsonObject trackCutout(const QString& program, const Asset& asset, const Clip& clip, qint64 referenceTime,
    QJsonArray& strokes, const std::function<bool()>& cancelled, const std::function<void(double)>& progress,
    QString& error)
{
    const QSize size = cutoutTrackingSize(asset);
    const double rate = cutoutTrackingRate(asset);

    FrameCache cache;
    if (!cache.open()) {
        error = QStringLiteral("无法创建抠像跟随缓存");
        return {};
    }
    // The media path comes from the project: only a regular local file reaches the decoder.
    const QString source = platform::regularLocalFile(asset.path);
    if (source.isEmpty()) {
        error = QStringLiteral("抠像跟随画面读取失败");
        return {};
    }
    const platform::FrameSpan span = trackedSpan(source, clip, rate, size);
    const qint64 frameBytes = span.frameBytes();
    // Serves the progress only: 4000 ms at 30 frames per second gives 120. The real count comes
    // from the size of the cache below.
    const qint64 expectedFrames = std::max<qint64>(1, std::llround(double(clip.outMs - clip.inMs) * rate / 1000.0));
    const Decoding decoded
        = decode(program, span.arguments(), cache, expectedFrames * frameBytes, cancelled, progress, error);
    if (!decoded.ok)
        return {};
    // The division drops an incomplete frame at the end.
    const qint64 n = cache.size() / frameBytes;
    if (n < 1 || n > kMostFrames) {
        error = QStringLiteral("抠像跟随的画面数量无效");
        return {};
    }
    const uchar* frames = cache.map();
    if (!frames) {
        error = QStringLiteral("无法读取抠像跟随缓存");
        return {};
    }

    // Ordered by reference time; strokes with the same clamped time share a group, a motion id and
    // one tracking.
    std::map<qint64, QJsonArray> groups;
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        QJsonObject stroke = strokes.at(i).toObject();
        // The range is half open, so its last time is outMs - 1: in a clip from 1000 to 5000, a
        // time of 7000 becomes 4999 and 200 becomes 1000.
        const qint64 r = std::min(clip.outMs - 1,
            std::max(clip.inMs, strokeTime(stroke.value(QStringLiteral("referenceTime")), referenceTime)));
        stroke.insert(QStringLiteral("referenceTime"), r);
        stroke.insert(QStringLiteral("motionId"), QString::number(r));
        strokes.replace(i, stroke);
        QJsonObject drawn = stroke;
        // An erasing stroke moves with the object too, so its area has to add to what is followed
        // instead of cutting a hole into it.
        drawn.insert(QStringLiteral("erase"), false);
        drawn.remove(QStringLiteral("motionId"));
        groups[r].append(drawn);
    }

    // Gives cutoutCoverage a size and one even colour. A smart stroke without a mask therefore
    // fills its whole brush band, since every pixel matches the sampled white.
    QImage blank(size, QImage::Format_RGB32);
    blank.fill(Qt::white);
    CutoutStrokeCaches strokeCaches;
    QJsonObject record;
    const int groupCount = int(groups.size());
    int followed = 0;
    for (const auto& [r, group] : groups) {
        if (cancelled())
            break;
        const QImage coverage
            = cutoutCoverage(blank, readCutoutStrokes(group, strokeCaches), CutoutTracking(), -1, strokeCaches);
        const QRect box = coverageBox(coverage);
        // A group without coverage gets no entry in the record, though its strokes already carry
        // the motion id; strokeAlpha draws a stroke whose motion isn't found in place.
        if (box.isEmpty())
            continue;
        const std::array<QPointF, 9> base = cutoutControlPoints(box);
        const QList<QPointF> reference(base.begin(), base.end());
        // Every frame starts with the base points, so the reference frame, which the loops below
        // don't visit, keeps them.
        std::vector<std::array<QPointF, 9>> tracked(std::size_t(n), base);
        // At 30 frames per second, time 2500 in a clip from 1000 is frame 45. Rounding can reach
        // n: in a clip from 1000 to 2000, time 1999 gives 30 of 30 frames, which the clamp turns
        // into 29.
        const qint64 f = std::clamp<qint64>(std::llround(double(r - clip.inMs) * rate / 1000.0), 0, n - 1);

        // Receives a pointer into the mapped file, so it lives inside the loop and is gone before
        // the unmapping.
        RegionMotion tracker(frames + f * frameBytes, size, coverage);
        qint64 advances = 0;
        bool stopped = false;
        for (const int direction : {-1, 1}) {
            // The second direction starts beside the reference frame again, not where the first
            // one ended.
            tracker.reset();
            for (qint64 k = f + direction; k >= 0 && k < n; k += direction) {
                if (cancelled()) {
                    stopped = true;
                    break;
                }
                // The points passed are those of the reference frame each time, not the last
                // result. At most nine may come back, the length of the array they are copied
                // into.
                const QList<QPointF> moved = tracker.advance(frames + k * frameBytes, reference);
                std::copy(moved.begin(), moved.end(), tracked[std::size_t(k)].begin());
                if (++advances % 4 == 0) {
                    // Both directions together make n - 1 advances. With two groups and 121
                    // frames, 60 advances in the first give 0.45 + 0.54 * 0.5 / 2 = 0.585.
                    const double within = double(advances) / double(std::max<qint64>(1, n - 1));
                    progress(0.45 + 0.54 * (followed + within) / std::max(1, groupCount));
                }
            }
            if (stopped)
                break;
        }
        ++followed;

        QJsonArray frameList;
        for (qint64 k = 0; k < n; ++k) {
            // The inverse of the frame number above: frame 45 at 30 per second in a clip from 1000
            // gets time 2500.
            frameList.append(QJsonObject{
                {QStringLiteral("time"), clip.inMs + qint64(std::llround(double(k) * 1000.0 / rate))},
                {QStringLiteral("points"), pointsJson(tracked[std::size_t(k)], size)},
            });
        }
        record.insert(QString::number(r),
            QJsonObject{{QStringLiteral("base"), pointsJson(base, size)}, {QStringLiteral("frames"), frameList}});
    }
    cache.unmap();
    // Asked once more after the loop, so a cancelled run gives nothing rather than a record with
    // some groups missing or cut short.
    if (cancelled())
        return {};
    return record;
}

QString cutoutTrackingSignature(
    const QString& sourcePath, qint64 fileSize, qint64 modifiedMs, qint64 inMs, qint64 outMs, const QJsonArray& strokes)
{
    QJsonArray inputs;
    for (const QJsonValue& value : strokes) {
        if (!value.isObject()) {
            inputs.append(value);
            continue;
        }
        QJsonObject stroke = value.toObject();
        // trackCutout writes this field itself, so counting it would change the signature through
        // the tracking. The `referenceTime` it writes back does count: a stroke that had none
        // signs differently afterwards.
        stroke.remove(QStringLiteral("motionId"));
        inputs.append(stroke);
    }
    // QJsonObject keeps its keys sorted, so equal inputs give the same text. Changing the
    // algorithm name makes every stored signature differ, and with it asks for new tracking.
    const QJsonObject fingerprint{
        {QStringLiteral("algorithm"), QStringLiteral("subpixel-flow-v3-appearance")},
        {QStringLiteral("in"), inMs},
        {QStringLiteral("modified"), modifiedMs},
        {QStringLiteral("out"), outMs},
        {QStringLiteral("size"), fileSize},
        {QStringLiteral("source"), sourcePath},
        {QStringLiteral("strokes"), inputs},
    };
    const QByteArray text = QJsonDocument(fingerprint).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

} // namespace tesk
