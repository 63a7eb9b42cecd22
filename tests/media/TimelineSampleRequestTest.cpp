/*
 * Checks how media files and code animations turn into stable identities for their timeline
 * samples. A file's source id depends on its absolute path, size and modification time, and a
 * sample key is the SHA-256 of that id joined with time, length and kind. An animation's id hashes
 * canvas, duration and document instead. The file tests compare ids before and after a single
 * property changes; the animation tests pass projects to TimelineMedia and count its change
 * signals.
 */
#include "MediaFixtures.h"
#include "media/strip/TimelineMedia.h"
#include "model/Project.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

// Truncating resets the size when an earlier run left the file behind. The QFile closes on return,
// so the bytes are written out before a caller asks for the file's identity. EXPECT is used
// because ASSERT macros cannot return from a function with a result.
QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = MediaFixtures::folder() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TEST(TimelineSampleKeys, StayStableAndFollowTheFilesContent)
{
    const QString path = scratchFile(QStringLiteral("clip.mp4"), "not really a video");
    const TimelineMedia::Request first = TimelineMedia::request(path, 1500, 0, false);
    const TimelineMedia::Request again = TimelineMedia::request(path, 1500, 0, false);
    EXPECT_EQ(first.key, again.key);
    // A SHA-256 digest is 32 bytes, hence 64 hex digits.
    EXPECT_EQ(first.key.size(), 64);
    EXPECT_EQ(first.sourceId.size(), 64);
    EXPECT_EQ(first.path, path);
    EXPECT_EQ(first.time, 1500);
    EXPECT_FALSE(first.wave);
    EXPECT_EQ(first.key, timelineSampleKey(first.sourceId, 1500, 0, false));

    QFile file(path);
    // ReadWrite opens the file without truncating it, and setFileTime needs an open file, so only
    // the modification time changes here.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    const TimelineMedia::Request touched = TimelineMedia::request(path, 1500, 0, false);
    EXPECT_NE(touched.sourceId, first.sourceId);
    EXPECT_NE(touched.key, first.key);

    // Kept so that it can be put back after the append; the size is then the only thing that
    // differs from the touched file.
    const QDateTime kept = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("!");
    // Written out first: a write at close would set the time to now.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(kept, QFileDevice::FileModificationTime));
    file.close();
    const TimelineMedia::Request grown = TimelineMedia::request(path, 1500, 0, false);
    EXPECT_NE(grown.sourceId, touched.sourceId) << "the size is part of the identity";
}

TEST(TimelineSampleKeys, HashTheAbsolutePathButKeepTheCallersPath)
{
    const QString path = scratchFile(QStringLiteral("relative.mp4"), "bytes");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(MediaFixtures::folder()));
    // On Unix-like systems a lookup through "sub/.." fails unless sub exists.
    QDir().mkpath(QStringLiteral("sub"));
    const TimelineMedia::Request plain = TimelineMedia::request(QStringLiteral("relative.mp4"), 0, 0, false);
    const TimelineMedia::Request roundabout
        = TimelineMedia::request(QStringLiteral("sub/../relative.mp4"), 0, 0, false);
    // The working directory belongs to the whole process. No ASSERT may stand between changing and
    // restoring it, since an early return would leave later tests in the wrong folder.
    QDir::setCurrent(previous);
    const TimelineMedia::Request absolute = TimelineMedia::request(path, 0, 0, false);
    EXPECT_EQ(plain.sourceId, absolute.sourceId);
    EXPECT_EQ(roundabout.sourceId, absolute.sourceId);
    EXPECT_EQ(plain.path, QStringLiteral("relative.mp4"));
    EXPECT_EQ(roundabout.path, QStringLiteral("sub/../relative.mp4"));
}

TEST(TimelineSampleKeys, StillPicturesHaveOneThumbnailButKeepWaveformTimes)
{
    const QString png = MediaFixtures::png();
    ASSERT_FALSE(png.isEmpty());
    // A still picture looks the same at every time, so its thumbnail time is folded to 0 and all
    // positions share one key. Waveform requests keep the time they were given.
    const TimelineMedia::Request late = TimelineMedia::request(png, 5000, 0, false);
    const TimelineMedia::Request start = TimelineMedia::request(png, 0, 0, false);
    EXPECT_EQ(late.time, 0);
    EXPECT_EQ(late.key, start.key);
    const TimelineMedia::Request wave = TimelineMedia::request(png, 5000, 1000, true);
    EXPECT_EQ(wave.time, 5000);
    EXPECT_TRUE(wave.wave);
}

TEST(TimelineSampleKeys, NameTheKindAndWindowInTheKeyText)
{
    const QString path = scratchFile(QStringLiteral("keys.mp4"), "bytes");
    const TimelineMedia::Request source = TimelineMedia::request(path, 0, 0, false);
    // sample() takes over the id and path of the source and changes only the window and the kind.
    const TimelineMedia::Request wave = TimelineMedia::sample(source, 3000, 2000, true);
    // The hashed text is id:time:length:kind. The version suffix is part of it, so raising it
    // gives every sample of that kind a new key. Time goes in as given, even when negative, and a
    // frame's length counts as well.
    EXPECT_EQ(wave.key, sha256Hex(source.sourceId + QStringLiteral(":3000:2000:wave-v2")));
    const TimelineMedia::Request frame = TimelineMedia::sample(source, 3000, 2000, false);
    EXPECT_EQ(frame.key, sha256Hex(source.sourceId + QStringLiteral(":3000:2000:frame-v4")));
    EXPECT_NE(frame.key, wave.key);
    const TimelineMedia::Request negative = TimelineMedia::sample(source, -40, 0, false);
    EXPECT_EQ(negative.key, sha256Hex(source.sourceId + QStringLiteral(":-40:0:frame-v4")));
    EXPECT_EQ(wave.path, path);
    EXPECT_EQ(wave.sourceId, source.sourceId);
}

TEST(TimelineSampleKeys, MissingFilesStillGetAStableIdentity)
{
    const QString path = MediaFixtures::folder() + QStringLiteral("/missing.mp4");
    // A missing file has no size or modification time to offer, but two requests must still agree
    // on the key.
    EXPECT_EQ(TimelineMedia::request(path, 0, 0, false).key, TimelineMedia::request(path, 0, 0, false).key);
}

Clip animationClip(const QString& id, qint64 outMs, const QJsonObject& document)
{
    Clip clip;
    clip.id = id;
    clip.outMs = outMs;
    clip.codeAnimation = document;
    return clip;
}

TEST(TimelineAnimations, RebuildOnlyWhenAClipsIdentityChanges)
{
    TimelineMedia media;
    // The count is never cleared, so each expected number below includes all the earlier changes.
    QSignalSpy changed(&media, &TimelineMedia::animationsChanged);
    media.setAnimations(nullptr);
    EXPECT_EQ(changed.count(), 0) << "an empty map staying empty is no change";

    Project project;
    // The third clip has no animation document, so three clips give a map of two.
    project.clips = {animationClip(QStringLiteral("a"), 4000, {{QStringLiteral("source"), QStringLiteral("<A/>")}}),
        animationClip(QStringLiteral("b"), 2000, {{QStringLiteral("source"), QStringLiteral("<B/>")}}), Clip{}};
    project.clips[2].id = QStringLiteral("plain");
    media.setAnimations(&project);
    ASSERT_EQ(changed.count(), 1);
    ASSERT_EQ(media.animations().size(), 2);
    const TimelineMedia::Request a = media.animations().value(QStringLiteral("a"));
    // The project sets no canvas, so 1920 × 1080 is its default. An entry identifies the source
    // only: it has no sample key yet, and no path because no file stands behind it.
    EXPECT_EQ(a.sourceId, timelineAnimationId(project.clips[0].codeAnimation, QSize(1920, 1080), 4000));
    EXPECT_EQ(a.canvas, QSize(1920, 1080));
    EXPECT_EQ(a.duration, 4000);
    EXPECT_TRUE(a.key.isEmpty());
    EXPECT_TRUE(a.path.isEmpty());

    media.setAnimations(&project);
    EXPECT_EQ(changed.count(), 1) << "the same project again";

    // The canvas is part of every animation's id, so both entries change, but they are announced
    // with a single signal.
    project.canvasWidth = 1280;
    media.setAnimations(&project);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NE(media.animations().value(QStringLiteral("a")).sourceId, a.sourceId);

    const QString b = media.animations().value(QStringLiteral("b")).sourceId;
    project.clips[1].outMs = 2500;
    media.setAnimations(&project);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_NE(media.animations().value(QStringLiteral("b")).sourceId, b);

    // The id of a stays as it was, so comparing only the remaining entries would miss this change.
    project.clips.removeAt(1);
    media.setAnimations(&project);
    EXPECT_EQ(changed.count(), 4) << "a deleted clip shrinks the map";
    EXPECT_EQ(media.animations().size(), 1);

    media.setAnimations(nullptr);
    EXPECT_EQ(changed.count(), 5);
    EXPECT_TRUE(media.animations().isEmpty());
}

TEST(TimelineAnimations, IdentityHashesTheDocumentCanonically)
{
    const QJsonObject one{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QStringLiteral("x")}};
    const QJsonObject two{{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), 1}};
    EXPECT_EQ(timelineAnimationId(one, QSize(10, 20), 30), timelineAnimationId(two, QSize(10, 20), 30));
    // The text is prefix:width:height:duration: followed by compact JSON with sorted keys, which
    // is why the order in which members were added makes no difference.
    const QByteArray text = QByteArray("tesk-animation-thumbnail-v1:10:20:30:") + R"({"a":"x","b":1})";
    EXPECT_EQ(timelineAnimationId(one, QSize(10, 20), 30),
        QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
}

} // namespace
} // namespace tesk
