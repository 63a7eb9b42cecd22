/*
 * Writes small result folders to disk and reads them back through the record and alpha picture
 * functions. VisionFolder produces the manifests, the compressed records and the tracking records,
 * and most record tests give each frame a face id so that tagAt can tell which file was served. A
 * manifest's start, rate and count decide which times have a record at all. Each test owns its
 * VisionCaches, and because some results are remembered and others are not, the order of writes
 * and reads within a test matters.
 */
#include "render/BeautyEffects.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// A vision result folder written as the service writes one.
class VisionFolder {
public:
    // The records live in a subfolder of the temporary directory, and mkpath creates it together
    // with the track folder below it. QFile does not create missing folders, so writing would fail
    // without this.
    VisionFolder()
    {
        m_path = m_root.filePath(QStringLiteral("clip"));
        QDir().mkpath(m_path + QStringLiteral("/track"));
    }

    const QString& path() const { return m_path; }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_path + QLatin1Char('/') + name);
        // A failed assertion leaves this helper but not the calling test, which then goes on and
        // fails at its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void manifest(const QJsonObject& manifest, const QString& name = QStringLiteral("manifest.json")) const
    {
        write(name, QJsonDocument(manifest).toJson());
    }
    // A record under `name` (".dat" added) compressed by Qt's compression.
    void record(const QString& name, const QJsonObject& record) const
    {
        // qCompress puts the uncompressed length in front of the stream as four big-endian bytes.
        // BadRecordFilesGiveEmptyRecords replaces just these bytes.
        write(name + QStringLiteral(".dat"), qCompress(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }
    void frame(int index, const QJsonObject& content) const
    {
        // Names are padded to seven digits: index 5 becomes 0000005.dat.
        record(QString::number(index).rightJustified(7, QLatin1Char('0')), content);
    }
    void trackFrame(int index, const QJsonObject& content) const
    {
        record(QStringLiteral("track/") + QString::number(index).rightJustified(7, QLatin1Char('0')), content);
    }
    // Sets a file's modification time, so a rewrite within one second is told apart.
    void touch(const QString& name, int secondsAgo) const
    {
        QFile file(m_path + QLatin1Char('/') + name);
        // Setting a file time needs an open file, and this mode leaves the content in place where
        // WriteOnly would empty it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    }

private:
    // Removes the directory when the VisionFolder goes out of scope, so a path taken from it is
    // valid just as long.
    QTemporaryDir m_root;
    QString m_path;
};

// A record told apart by the id of its one face.
QJsonObject tagged(const QString& tag)
{
    return {{QStringLiteral("faces"), QJsonArray{QJsonObject{{QStringLiteral("id"), tag}}}}};
}

// Gives an empty string both for a missing record and for one without faces, so an expected ""
// stands for either.
QString tagAt(VisionCaches& vision, const QString& folder, qint64 ms)
{
    const VisionFrame record = visionRecord(folder, ms, vision);
    return record.faces.isEmpty() ? QString() : record.faces.at(0).id;
}

TEST(VisionRecords, AFrameSequenceServesTheFrameOfEachTime)
{
    VisionCaches vision;
    VisionFolder folder;
    folder.manifest({{"count", 5}, {"start", 1000}, {"fps", 10}});
    for (int k = 0; k < 5; ++k)
        folder.frame(k, tagged(QStringLiteral("F%1").arg(k)));
    // At 10 frames a second record k belongs to 1000 + 100 * k, and the nearest one is served:
    // 1049 is 0.49 frames in and gives 0, 1050 gives 1. The range ends before 1000 + 5 * 100 =
    // 1500, and at the front one millisecond of slack lets 999 in but not 998.
    const struct {
        qint64 ms;
        const char* tag;
    } rows[] = {{999, "F0"}, {1049, "F0"}, {1050, "F1"}, {1449, "F4"}, {1500, ""}, {998, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(tagAt(vision, folder.path(), row.ms), QLatin1String(row.tag)) << row.ms;
    EXPECT_TRUE(visionRecord(QString(), 1000, vision).isEmpty()) << "no folder";
}

// The range ends n · 1000 / fps after the start: without a frame rate it has no end and every
// time from the start reads the first record; a rate below zero ends it before the start.
TEST(VisionRecords, AFrameSequenceWithoutAPositiveRateFollowsTheSameBounds)
{
    VisionCaches vision;
    // With a rate of -5000 the end is 1000 + 3 * 1000 / -5000 = 999.4, so 999 is still inside and
    // 1000 is not. The position at 999 is -1 * -5000 / 1000 = 5, which is limited to the last
    // record, 2.
    const struct {
        const char* name;
        QJsonObject manifest;
        qint64 ms;
        const char* tag;
    } rows[] = {
        {"no rate: the start", {{"count", 3}, {"start", 1000}}, 999, "F0"},
        {"no rate: long after", {{"count", 3}, {"start", 1000}}, 99999, "F0"},
        {"no rate: before the start", {{"count", 3}, {"start", 1000}}, 998, ""},
        {"a rate of 0", {{"count", 3}, {"start", 1000}, {"fps", 0}}, 5000, "F0"},
        {"below zero: inside the short range, the last record", {{"count", 3}, {"start", 1000}, {"fps", -5000}}, 999,
            "F2"},
        {"below zero: at the start, past the end", {{"count", 3}, {"start", 1000}, {"fps", -5000}}, 1000, ""},
    };
    for (const auto& row : rows) {
        // Each row gets a folder of its own, so what the shared caches remember from an earlier
        // row sits under a different path.
        VisionFolder folder;
        folder.manifest(row.manifest);
        for (int k = 0; k < 3; ++k)
            folder.frame(k, tagged(QStringLiteral("F%1").arg(k)));
        EXPECT_EQ(tagAt(vision, folder.path(), row.ms), QLatin1String(row.tag)) << row.name;
    }
}

// Keys of a record other than its faces and bodies come back as the service wrote them, from a
// frame sequence and from a blended tracking frame alike.
TEST(VisionRecords, ARecordPassesItsOtherKeysThrough)
{
    VisionCaches vision;
    const QJsonObject others{{"frameTime", 1234}, {"note", QJsonObject{{"model", "v2"}}}};
    QJsonObject record = tagged(QStringLiteral("F0"));
    for (auto it = others.begin(); it != others.end(); ++it)
        record.insert(it.key(), it.value());
    VisionFolder sequence;
    sequence.manifest({{"count", 1}, {"start", 0}, {"fps", 10}});
    sequence.frame(0, record);
    EXPECT_EQ(visionRecord(sequence.path(), 0, vision).others, others);

    VisionFolder tracked;
    tracked.manifest({{"count", 1}, {"start", 0}, {"fps", 10},
        {"tracking", QJsonObject{{"fps", 10}, {"start", 0}, {"end", 1000}, {"focusIndex", 0}}}});
    QJsonObject moving = record;
    // insert replaces the faces and leaves the other keys, so frame 4 carries both moving faces
    // and the extra data.
    moving.insert("faces",
        QJsonArray{QJsonObject{
            {"id", "a"}, {"bbox", QJsonArray{0.1, 0.1, 0.2, 0.2}}, {"points", QJsonArray{QJsonArray{0.1, 0.1}}}}});
    tracked.trackFrame(4, moving);
    // Frame 5 has no extra keys. The blended record therefore has to take them from frame 4, the
    // nearer one at 440 ms, and its box moves by 0.4 * 0.02 to 0.108.
    QJsonObject next = tagged(QStringLiteral("T5"));
    next.insert("faces",
        QJsonArray{QJsonObject{
            {"id", "a"}, {"bbox", QJsonArray{0.12, 0.1, 0.2, 0.2}}, {"points", QJsonArray{QJsonArray{0.12, 0.1}}}}});
    tracked.trackFrame(5, next);
    const VisionFrame blended = visionRecord(tracked.path(), 440, vision);
    ASSERT_EQ(blended.faces.size(), 1);
    EXPECT_NEAR(blended.faces.at(0).box.x(), 0.108, 1e-9) << "blended 40 % toward frame 5";
    EXPECT_EQ(blended.others, others);
}

TEST(VisionRecords, AStillServesEveryTimeWithItsOneRecord)
{
    VisionCaches vision;
    VisionFolder folder;
    // The manifest has neither a start nor a rate; the still flag alone makes times before 0 and
    // far beyond any clip valid.
    folder.manifest({{"count", 1}, {"still", true}});
    folder.frame(0, tagged(QStringLiteral("still")));
    for (qint64 ms : {-5000LL, 0LL, 99999999LL})
        EXPECT_EQ(tagAt(vision, folder.path(), ms), QStringLiteral("still")) << ms;
}

TEST(VisionRecords, ATrackingRunServesItsFocusFrameItsTrackFramesAndAFallback)
{
    VisionCaches vision;
    VisionFolder folder;
    const QJsonObject tracking{{"fps", 10}, {"start", 0}, {"end", 1000}, {"focusIndex", 3}};
    folder.manifest({{"count", 1}, {"start", 0}, {"fps", 10}, {"tracking", tracking}});
    folder.frame(0, tagged(QStringLiteral("focus")));
    for (int k = 0; k < 10; ++k) {
        // Frame 4 is left out to test the gap. Frame 3 is written although it is the focus frame,
        // so the check at 300 ms shows that the main record wins over the track file.
        if (k != 4)
            folder.trackFrame(k, tagged(QStringLiteral("T%1").arg(k)));
    }
    EXPECT_EQ(tagAt(vision, folder.path(), 300), QStringLiteral("focus"));
    // 999 ms is frame 9.99 and rounds to 10, so the index has to be brought back to 9.
    EXPECT_EQ(tagAt(vision, folder.path(), 999), QStringLiteral("T9")) << "frame 10 is past the last one";
    EXPECT_EQ(tagAt(vision, folder.path(), 400), QString()) << "a missing track frame far from the analysed start";
    EXPECT_EQ(tagAt(vision, folder.path(), 1000), QString()) << "the end is exclusive";

    VisionFolder near;
    // The analysed start is now 350 ms, so the missing frame at 400 ms is 50 ms or half a frame
    // away and falls back to the focus record. In the first folder the same gap is four frames
    // from the start and stays empty.
    near.manifest({{"count", 1}, {"start", 350}, {"fps", 10}, {"tracking", tracking}});
    near.frame(0, tagged(QStringLiteral("focus")));
    EXPECT_EQ(tagAt(vision, near.path(), 400), QStringLiteral("focus")) << "within 1.2 frames of the analysed start";
    // Written after the fallback was already served: finding it shows that the absence of a track
    // frame is not remembered.
    near.trackFrame(4, tagged(QStringLiteral("T4")));
    EXPECT_EQ(tagAt(vision, near.path(), 400), QStringLiteral("T4")) << "a track frame written later is found";
}

QJsonObject face(const QString& id, double x, double y)
{
    return {{"id", id}, {"bbox", QJsonArray{x, y, 0.2, 0.2}},
        {"points", QJsonArray{QJsonArray{x, y}, QJsonArray{x + 0.1, y + 0.1}}}};
}

QJsonObject body(double x, double y)
{
    // The second outline point is at 0.99 in all bodies, whatever the box. Blending point by point
    // would leave it there, while moving the outline with the box pushes it past the edge.
    return {{"id", "p"}, {"bbox", QJsonArray{x, y, 0.5, 0.5}}, {"points", QJsonArray{QJsonArray{x, y}}},
        {"outlines", QJsonArray{QJsonArray{QJsonArray{x, y}, QJsonArray{0.99, 0.5}}}}};
}

TEST(VisionRecords, TrackingFramesBlendTowardTheirNeighbourUnlessTheBoxJumps)
{
    VisionCaches vision;
    VisionFolder folder;
    folder.manifest({{"count", 1}, {"start", 0}, {"fps", 10},
        {"tracking", QJsonObject{{"fps", 10}, {"start", 0}, {"end", 1000}, {"focusIndex", 0}}}});
    folder.frame(0, tagged(QStringLiteral("focus")));
    // From frame 4 to 5 face a moves by 0.05 and the body by 0.1, which are blended, while face b
    // moves by 0.2, which counts as a jump. Face c exists in frame 5 only.
    folder.trackFrame(4,
        {{"faces", QJsonArray{face("a", 0.10, 0.10), face("b", 0.50, 0.50)}},
            {"bodies", QJsonArray{body(0.20, 0.20)}}});
    folder.trackFrame(5,
        {{"faces", QJsonArray{face("a", 0.15, 0.10), face("b", 0.70, 0.50), face("c", 0, 0)}},
            {"bodies", QJsonArray{body(0.30, 0.20)}}});
    folder.trackFrame(9, tagged(QStringLiteral("T9")));

    // Exactly on a frame there is nothing to blend, so the value is compared without a tolerance.
    const VisionFrame exact = visionRecord(folder.path(), 400, vision);
    ASSERT_EQ(exact.faces.size(), 2);
    EXPECT_EQ(exact.faces.at(0).box.x(), 0.10);

    const VisionFrame blended = visionRecord(folder.path(), 440, vision);
    const QList<VisionPerson>& faces = blended.faces;
    ASSERT_EQ(faces.size(), 2) << "frame 4's entries; one only the neighbour has is not added";
    const VisionPerson& a = faces.at(0);
    EXPECT_EQ(a.id, QStringLiteral("a"));
    EXPECT_NEAR(a.box.x(), 0.12, 1e-9) << "40 % of the way";
    EXPECT_NEAR(a.box.width(), 0.2, 1e-12);
    // The point starts at 0.10 + 0.1 = 0.20 and moves 40 % of 0.05, like its box.
    EXPECT_NEAR(a.points.at(1).x(), 0.22, 1e-9);
    EXPECT_EQ(faces.at(1).box.x(), 0.50) << "a jump of 0.2 keeps frame 4";
    ASSERT_EQ(blended.bodies.size(), 1);
    ASSERT_EQ(blended.bodies.at(0).outlines.size(), 1);
    const QPolygonF ring = blended.bodies.at(0).outlines.at(0);
    EXPECT_NEAR(ring.at(0).x(), 0.24, 1e-9) << "outlines move with the box";
    // The body moves by 0.4 * 0.1 = 0.04, and 0.99 + 0.04 = 1.03 is cut to 1.
    EXPECT_EQ(ring.at(1).x(), 1.0) << "and never leave the frame";

    const VisionFrame half = visionRecord(folder.path(), 450, vision);
    ASSERT_EQ(half.faces.size(), 3) << "4.5 rounds to frame 5, with its three faces";
    // The direction is now reversed: frame 5 is the base, and 0.15 moves half of the 0.05 back
    // toward frame 4.
    EXPECT_NEAR(half.faces.at(0).box.x(), 0.125, 1e-9) << "blended half way back toward frame 4";
    EXPECT_EQ(half.faces.at(2).box.x(), 0.0) << "the face frame 4 lacks stays as it is";
    EXPECT_EQ(tagAt(vision, folder.path(), 995), QStringLiteral("T9")) << "beyond the last frame, unblended";
}

TEST(VisionRecords, AnEntryIsReadAsTheRetouchReadsIt)
{
    // The entry mixes good values with ones of the wrong type or length. Bad points are kept as
    // placeholders and marked in wholePoints, so the points after them keep their index.
    const VisionPerson person = visionPerson({{"id", 7}, {"bbox", QJsonArray{0.1, "x", 0.3, 0.4}},
        {"points", QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.5}, "bad"}}, {"visibility", QJsonArray{1, "no"}},
        {"outlines", QJsonArray{QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.3}}, 5}}});
    EXPECT_EQ(person.id, QStringLiteral("7"));
    EXPECT_FALSE(person.textId) << "a number names no settings";
    EXPECT_TRUE(person.hasBox);
    EXPECT_FALSE(person.numericBox);
    EXPECT_EQ(person.box, QRectF(0.1, 0, 0.3, 0.4)) << "what is no number reads as 0";
    EXPECT_EQ(person.points, (QList<QPointF>{{0.1, 0.2}, {0.5, 0}, {0, 0}}));
    EXPECT_EQ(person.wholePoints, (QList<bool>{true, false, false}));
    EXPECT_EQ(person.visibility, (QList<double>{1, 0}));
    // The short point reads its missing y as 0, and the 5 becomes an empty polygon so that the
    // outline list keeps its length.
    EXPECT_EQ(person.outlines, (QList<QPolygonF>{QPolygonF({QPointF(0.1, 0.2), QPointF(0.3, 0)}), QPolygonF()}));

    const VisionPerson named = visionPerson({{"id", "f"}, {"bbox", QJsonArray{0.1, 0.2, 0.3}}});
    EXPECT_EQ(named.id, QStringLiteral("f"));
    EXPECT_TRUE(named.textId);
    EXPECT_FALSE(named.hasBox) << "three values are no box";

    EXPECT_TRUE(visionFrame(QJsonObject()).isEmpty());
    const VisionFrame nobody = visionFrame({{"faces", QJsonArray()}});
    EXPECT_FALSE(nobody.isEmpty()) << "a record that found nobody is still a record";
    EXPECT_TRUE(nobody.faces.isEmpty());
}

TEST(VisionRecords, TheFinalManifestWinsAndAProvisionalOneIsReadAgainWhenItChanges)
{
    VisionCaches vision;
    VisionFolder both;
    both.manifest({{"count", 2}, {"start", 0}, {"fps", 10}});
    both.manifest({{"count", 1}, {"start", 0}, {"fps", 10}}, QStringLiteral("manifest.live.json"));
    both.frame(1, tagged(QStringLiteral("F1")));
    // 150 ms is inside the final manifest's range of 200 ms but past the provisional one's 100 ms,
    // so F1 can come only from the final manifest.
    EXPECT_EQ(tagAt(vision, both.path(), 150), QStringLiteral("F1"));

    VisionFolder live;
    live.manifest({{"count", 1}, {"start", 0}, {"fps", 10}}, QStringLiteral("manifest.live.json"));
    // Sets the first version ten seconds back. The rewrite below then has a clearly different time
    // even if the test gets there within the same second.
    live.touch(QStringLiteral("manifest.live.json"), 10);
    // All three records exist from the start, so in the checks that follow the manifest alone
    // decides which times are served.
    live.frame(0, tagged(QStringLiteral("F0")));
    live.frame(1, tagged(QStringLiteral("F1")));
    live.frame(2, tagged(QStringLiteral("F2")));
    EXPECT_EQ(tagAt(vision, live.path(), 50), QStringLiteral("F0"));
    EXPECT_EQ(tagAt(vision, live.path(), 150), QString()) << "not analysed yet";
    live.manifest({{"count", 2}, {"start", 0}, {"fps", 10}}, QStringLiteral("manifest.live.json"));
    EXPECT_EQ(tagAt(vision, live.path(), 150), QStringLiteral("F1")) << "the same thread sees the rewritten manifest";
    live.manifest({{"count", 3}, {"start", 0}, {"fps", 10}});
    EXPECT_EQ(tagAt(vision, live.path(), 250), QStringLiteral("F2")) << "and the final one once it appears";
}

TEST(VisionRecords, BadRecordFilesGiveEmptyRecords)
{
    VisionCaches vision;
    VisionFolder folder;
    folder.manifest({{"count", 3}, {"start", 0}, {"fps", 10}});
    QByteArray header(4, '\0');
    // Declares 64 bytes, a harmless length, so the failure comes from the stream itself.
    qToBigEndian<quint32>(64, header.data());
    folder.write(QStringLiteral("0000000.dat"), header + "this is not a zlib stream");
    EXPECT_TRUE(visionRecord(folder.path(), 0, vision).isEmpty());
    // A good record now replaces the corrupt one, yet the read stays empty, because the failed
    // result was remembered for this file.
    folder.frame(0, tagged(QStringLiteral("F0")));
    EXPECT_TRUE(visionRecord(folder.path(), 0, vision).isEmpty()) << "a corrupt record is read once";

    // A stream that inflates far past the length it declares is corrupt, and never inflated past it.
    QByteArray bomb = qCompress(QByteArray(50 * 1024 * 1024, ' '));
    // The stream holds 50 MiB of blanks but now claims 16 bytes. 100 ms asks for frame 1, a file
    // that has not been read before.
    qToBigEndian<quint32>(16, bomb.data());
    folder.write(QStringLiteral("0000001.dat"), bomb);
    EXPECT_TRUE(visionRecord(folder.path(), 100, vision).isEmpty());

    QByteArray tooLong(4, '\0');
    // This is 4 * 1024 * 1024 + 1, one byte over the limit. The stream behind it is valid, with
    // its own length cut off by mid(4), so the refusal rests on the declared length alone.
    qToBigEndian<quint32>(4194305, tooLong.data());
    folder.write(QStringLiteral("0000002.dat"), tooLong + qCompress("{}").mid(4));
    EXPECT_TRUE(visionRecord(folder.path(), 200, vision).isEmpty()) << "declares more than 4 MiB";
    // Unlike the corrupt record above, a record refused for its length is looked at again, and the
    // good file is found.
    folder.frame(2, tagged(QStringLiteral("F2")));
    EXPECT_EQ(tagAt(vision, folder.path(), 200), QStringLiteral("F2")) << "a refused file is not cached";
}

TEST(VisionRecords, MattesAndSkinMasksComeAsAlphaPictures)
{
    VisionCaches vision;
    VisionFolder folder;
    folder.manifest({{"count", 2}, {"start", 0}, {"fps", 10}});
    // Frame 0 gets a grey matte and a skin mask, frame 1 just a picture with alpha. Reading both
    // times covers the matte, the fallback to the picture's alpha and a missing mask.
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(200);
    ASSERT_TRUE(grey.save(folder.path() + QStringLiteral("/0000000.alpha.png")));
    QImage withAlpha(4, 2, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 20, 30, 77));
    ASSERT_TRUE(withAlpha.save(folder.path() + QStringLiteral("/0000001.png")));
    QImage skin(8, 4, QImage::Format_ARGB32);
    skin.fill(qRgba(0, 0, 0, 128));
    ASSERT_TRUE(skin.save(folder.path() + QStringLiteral("/0000000.skin.png")));

    const QImage portrait = visionPortraitAlpha(folder.path(), 0, vision);
    ASSERT_EQ(portrait.format(), QImage::Format_Alpha8);
    // This is the last pixel of the second row. Rows of an image can be padded, so it is reached
    // through its scan line.
    EXPECT_EQ(portrait.constScanLine(1)[3], 200) << "grey levels are the coverage";
    const QImage fallback = visionPortraitAlpha(folder.path(), 100, vision);
    ASSERT_EQ(fallback.format(), QImage::Format_Alpha8);
    EXPECT_EQ(fallback.constScanLine(0)[0], 77) << "the picture's alpha when there is no grey matte";
    EXPECT_TRUE(visionSkinAlpha(folder.path(), 100, vision).isNull());

    const QImage mask = visionSkinAlpha(folder.path(), 0, vision);
    ASSERT_EQ(mask.size(), QSize(8, 4));
    // Equal cache keys mean that both images share the same data, not merely equal pixels. At the
    // mask's own size nothing may be resampled, and the second request for 16x8 has to return the
    // stored result.
    EXPECT_EQ(skinAtRenderSize(folder.path(), 0, QSize(8, 4), vision).cacheKey(), mask.cacheKey()) << "its own size";
    const QImage resampled = skinAtRenderSize(folder.path(), 0, QSize(16, 8), vision);
    EXPECT_EQ(resampled.size(), QSize(16, 8));
    EXPECT_EQ(resampled.format(), QImage::Format_Alpha8);
    EXPECT_EQ(skinAtRenderSize(folder.path(), 0, QSize(16, 8), vision).cacheKey(), resampled.cacheKey())
        << "resampled once";
}

} // namespace
} // namespace tesk
