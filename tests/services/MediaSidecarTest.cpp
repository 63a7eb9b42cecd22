/*
 * Checks the JSON sidecar kept beside a media file: what the writer stores and when two readers
 * accept it. trustedForOpening weighs the sidecar against both the file and a record the caller
 * already holds, while trustedForResource has the file alone and builds a record from the sidecar.
 * The rejection cases mostly start from an object that matches a temporary folder's own file and
 * record, change one value, write it back and ask again.
 */
#include "services/MediaSidecar.h"
#include "HostileFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Members initialise in declaration order, so dir has to stay first: media and thumbnail are built
// from its path. The folder and its files go when the object does.
struct SidecarFolder {
    QTemporaryDir dir;
    QString media = dir.filePath(QStringLiteral("clip.mp4"));
    QString thumbnail = dir.filePath(QStringLiteral("thumb.png"));

    SidecarFolder()
    {
        QFile file(media);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'x'));
        file.close();
        QFile thumb(thumbnail);
        EXPECT_TRUE(thumb.open(QIODevice::WriteOnly));
        thumb.write("png");
    }

    Asset record() const
    {
        Asset asset;
        asset.id = QStringLiteral("a1");
        asset.path = media;
        asset.durationMs = 4000;
        asset.hasAudio = true;
        asset.width = 1280;
        asset.height = 720;
        asset.frameRate = 29.97;
        return asset;
    }

    // Goes through the production functions, so size and modification time come from the real file
    // and a case spells out just its own deviation.
    QJsonObject matching() const { return mediaSidecarJson(mediaSidecarFor(media, record(), thumbnail)); }

    void write(const QJsonObject& object) const { writeRaw(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

    void writeRaw(const QByteArray& text) const
    {
        QFile file(mediaSidecarPath(media));
        // A failed ASSERT leaves just this helper, not the calling test, which then carries on
        // with the sidecar missing or stale.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
};

TEST(MediaSidecar, WriterStoresNineCompactKeysBesideTheFile)
{
    SidecarFolder folder;
    ASSERT_TRUE(writeMediaSidecar(folder.media, mediaSidecarFor(folder.media, folder.record(), folder.thumbnail)));
    EXPECT_EQ(mediaSidecarPath(folder.media), folder.media + QStringLiteral(".media.json"));
    QFile file(mediaSidecarPath(folder.media));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains(' '));
    EXPECT_FALSE(text.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(object.size(), 9);
    EXPECT_EQ(object.value(QStringLiteral("size")).toInteger(), 1234);
    EXPECT_EQ(object.value(QStringLiteral("modified")).toInteger(),
        QFileInfo(folder.media).lastModified().toMSecsSinceEpoch());
    EXPECT_EQ(object.value(QStringLiteral("duration")).toInteger(), 4000);
    EXPECT_EQ(object.value(QStringLiteral("thumbnail")).toString(), folder.thumbnail);
    QString thumbnail;
    EXPECT_TRUE(trustedForOpening(folder.media, folder.record(), &thumbnail));
    EXPECT_EQ(thumbnail, folder.thumbnail);
}

struct OpeningCase {
    const char* name;
    std::function<void(QJsonObject&)> edit;
    bool trusted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OpeningCase. Without it a failing case is printed as raw bytes.
void PrintTo(const OpeningCase& value, std::ostream* out)
{
    *out << value.name;
}

class SidecarOpeningTrust : public ::testing::TestWithParam<OpeningCase> { };

TEST_P(SidecarOpeningTrust, FollowsTheRecordAndTheFile)
{
    SidecarFolder folder;
    QJsonObject object = folder.matching();
    GetParam().edit(object);
    folder.write(object);
    // A sentinel: on refusal the output argument must keep its earlier value, so callers may pass
    // a variable that already holds something.
    QString thumbnail = QStringLiteral("untouched");
    EXPECT_EQ(trustedForOpening(folder.media, folder.record(), &thumbnail), GetParam().trusted);
    if (!GetParam().trusted) {
        EXPECT_EQ(thumbnail, QStringLiteral("untouched"));
    }
}

// The record's rate is 29.97. A stored 29.97005 is off by 0.00005 and passes, 29.9702 is off by
// 0.0002 and does not, so the tolerance lies in between. Values are not converted: the text "1234"
// is no size and 4000.5 is no duration. An empty thumbnail passes, while a path to a missing file
// is refused. The last lambda makes the case name part of the test name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(Keys, SidecarOpeningTrust,
    ::testing::Values(OpeningCase{"matching", [](QJsonObject&) {}, true},
        OpeningCase{"rateOffByHalfAStep", [](QJsonObject& o) { o[QStringLiteral("frameRate")] = 29.97005; }, true},
        OpeningCase{"rateOffByAStep", [](QJsonObject& o) { o[QStringLiteral("frameRate")] = 29.9702; }, false},
        OpeningCase{"rateMissing", [](QJsonObject& o) { o.remove(QStringLiteral("frameRate")); }, false},
        OpeningCase{"otherSize", [](QJsonObject& o) { o[QStringLiteral("size")] = 1235; }, false},
        OpeningCase{"otherTime",
            [](QJsonObject& o) { o[QStringLiteral("modified")] = o[QStringLiteral("modified")].toInteger() - 1; },
            false},
        OpeningCase{"otherDuration", [](QJsonObject& o) { o[QStringLiteral("duration")] = 4001; }, false},
        OpeningCase{"otherWidth", [](QJsonObject& o) { o[QStringLiteral("width")] = 1920; }, false},
        OpeningCase{"otherSound", [](QJsonObject& o) { o[QStringLiteral("hasAudio")] = false; }, false},
        OpeningCase{"audioOnly", [](QJsonObject& o) { o[QStringLiteral("audioOnly")] = true; }, false},
        OpeningCase{"sizeAsText", [](QJsonObject& o) { o[QStringLiteral("size")] = QStringLiteral("1234"); }, false},
        OpeningCase{"fractionalDuration", [](QJsonObject& o) { o[QStringLiteral("duration")] = 4000.5; }, false},
        OpeningCase{"emptyThumbnail", [](QJsonObject& o) { o[QStringLiteral("thumbnail")] = QString(); }, true},
        OpeningCase{"thumbnailGone",
            [](QJsonObject& o) { o[QStringLiteral("thumbnail")] = QStringLiteral("/no/such/thumb.png"); }, false},
        OpeningCase{"extraKeysIgnored", [](QJsonObject& o) { o[QStringLiteral("other")] = 1; }, true}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST(MediaSidecar, OpeningDistrustsBrokenOrLargeFiles)
{
    SidecarFolder folder;
    // Has to come before the first write, while the folder holds no sidecar yet.
    EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr)) << "no sidecar";
    folder.writeRaw("{not json");
    EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr));
    folder.writeRaw("[1,2,3]");
    EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr));
    // A matching object padded to 64 KiB is too large to read.
    QByteArray padded = QJsonDocument(folder.matching()).toJson(QJsonDocument::Compact);
    // Drops the closing brace so that one more key can follow; the text stays valid JSON and its
    // length is what causes the refusal.
    padded.chop(1);
    padded += ",\"pad\":\"" + QByteArray(65536, 'p') + "\"}";
    folder.writeRaw(padded);
    EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr));
}

TEST(MediaSidecar, RecordEditedAfterProbingIsProbedAgain)
{
    SidecarFolder folder;
    folder.write(folder.matching());
    Asset edited = folder.record();
    // The sidecar still agrees with the file, but says 4000 ms where the record now says 3000, and
    // that difference is enough.
    edited.durationMs = 3000;
    EXPECT_FALSE(trustedForOpening(folder.media, edited, nullptr));
}

TEST(MediaSidecar, ResourceRuleNeedsFileAgreementAndADuration)
{
    SidecarFolder folder;
    QJsonObject object = folder.matching();
    object.remove(QStringLiteral("frameRate"));
    folder.write(object);
    QString thumbnail;
    const std::optional<Asset> prepared = trustedForResource(folder.media, &thumbnail);
    ASSERT_TRUE(prepared.has_value());
    // A missing rate falls back to 30 here, whereas trustedForOpening refuses such a sidecar in
    // the rateMissing case.
    EXPECT_DOUBLE_EQ(prepared->frameRate, 30.0);
    EXPECT_EQ(prepared->durationMs, 4000);
    EXPECT_EQ(prepared->path, folder.media);
    // 36 characters is the length of a UUID written without braces, so the id is not the record's
    // "a1".
    EXPECT_EQ(prepared->id.size(), 36);
    EXPECT_EQ(thumbnail, folder.thumbnail);

    // The object still lacks its frame rate, which was accepted a moment ago, so the zero duration
    // is the reason for the refusal.
    object[QStringLiteral("duration")] = 0;
    folder.write(object);
    EXPECT_FALSE(trustedForResource(folder.media, nullptr).has_value());

    object = folder.matching();
    object[QStringLiteral("size")] = 99;
    folder.write(object);
    EXPECT_FALSE(trustedForResource(folder.media, nullptr).has_value());

    // The resource rule keeps trusting a sidecar whose thumbnail is gone.
    object = folder.matching();
    object[QStringLiteral("thumbnail")] = QStringLiteral("/no/such/thumb.png");
    folder.write(object);
    EXPECT_TRUE(trustedForResource(folder.media, nullptr).has_value());
}

// A matching sidecar padded with an extra key to exactly `size` bytes.
QByteArray paddedSidecar(const SidecarFolder& folder, qsizetype size)
{
    QByteArray text = QJsonDocument(folder.matching()).toJson(QJsonDocument::Compact);
    text.chop(1);
    text += ",\"pad\":\"\"}";
    // Inserts before the closing quote and brace, the last two bytes. If the text with an empty
    // pad is 200 bytes long and size is 65535, 65335 letters go in. size must not be smaller than
    // that unpadded length.
    text.insert(text.size() - 2, QByteArray(size - text.size(), 'p'));
    return text;
}

TEST(MediaSidecar, BothRulesReadAtMostJustBelowSixtyFourKibibytes)
{
    SidecarFolder folder;
    folder.writeRaw(paddedSidecar(folder, 65535));
    ASSERT_EQ(QFileInfo(mediaSidecarPath(folder.media)).size(), 65535);
    EXPECT_TRUE(trustedForOpening(folder.media, folder.record(), nullptr));
    EXPECT_TRUE(trustedForResource(folder.media, nullptr).has_value());

    folder.writeRaw(paddedSidecar(folder, 65536));
    ASSERT_EQ(QFileInfo(mediaSidecarPath(folder.media)).size(), 65536);
    EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr));
    EXPECT_FALSE(trustedForResource(folder.media, nullptr).has_value());
}

TEST(MediaSidecar, ASidecarThatIsNoFileIsNotTrustedAndNothingWaits)
{
    for (const test::HostileFile& hostile : test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        SidecarFolder folder;
        ASSERT_TRUE(hostile.place(mediaSidecarPath(folder.media), 65535));
        // A reader that waited on the entry would hang here rather than fail an expectation.
        EXPECT_FALSE(trustedForOpening(folder.media, folder.record(), nullptr));
        EXPECT_FALSE(trustedForResource(folder.media, nullptr).has_value());
    }
}

} // namespace
} // namespace tesk
