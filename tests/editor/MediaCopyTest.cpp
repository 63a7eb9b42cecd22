/*
 * Checks the two halves of gathering a project's media in its own folder. planMediaCopy reads the
 * project and the disk and lists what to copy, or names a path that is missing; adoptMediaCopies
 * then points the project at the copies. The copying between them does not happen here, so planned
 * targets must not exist yet, and the adoption test uses paths that need no files.
 */
#include "TestFiles.h"
#include "TestProject.h"

#include "editor/Lifecycle/MediaCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// A project folder with its "Media" folder and footage outside it.
struct CopyPlace {
    // Has to stay the first member: the two paths below are built from it in declaration order.
    // Its destructor removes the folder with everything in it.
    QTemporaryDir root;
    QString media = root.filePath(QStringLiteral("Trip/Media"));
    QString footage = root.filePath(QStringLiteral("footage/clip.mp4"));

    CopyPlace()
    {
        // Creates the parent folder Trip as well.
        QDir().mkpath(media);
        test::writeFile(footage, "footage");
        test::writeFile(media + QStringLiteral("/inside.mp4"), "inside");
    }
};

// The path is only stored, so an asset may also name a file that does not exist, as several cases
// need.
Asset assetAt(const QString& id, const QString& path)
{
    return test::TestAsset(id, path).lasting(1000).rate(30);
}

// Each case gives the project's assets and library; the plan copies the stored paths in
// `copied`, or stops at `missing`.
struct PlanCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. They receive the
    // place as an argument, since its temporary path is known only at run time.
    void (*arrange)(Project& project, const CopyPlace& place);
    int copied;
    // When set, the asset whose path is missing has to be the last one in the project, because the
    // test compares against that one.
    bool missing;
};

const PlanCase kPlanCases[] = {
    {"footage outside the project is copied",
        [](Project& project, const CopyPlace& place) {
            project.assets = {assetAt(QStringLiteral("a"), place.footage)};
        },
        1, false},
    {"media already inside Media stay",
        [](Project& project, const CopyPlace& place) {
            project.assets = {assetAt(QStringLiteral("a"), place.media + QStringLiteral("/inside.mp4"))};
        },
        0, false},
    {"media reached through another spelling of Media stay",
        [](Project& project, const CopyPlace& place) {
            // As text this path does not start with the Media folder, so it counts as inside only
            // once both are resolved.
            project.assets = {assetAt(QStringLiteral("a"), place.media + QStringLiteral("/../Media/inside.mp4"))};
        },
        0, false},
    {"two assets of one file copy it once",
        [](Project& project, const CopyPlace& place) {
            // The plan goes by file, not by asset: two ids with one path give one copy.
            project.assets = {assetAt(QStringLiteral("a"), place.footage), assetAt(QStringLiteral("b"), place.footage)};
        },
        1, false},
    {"a resource is fetched again, not copied, even when missing",
        [](Project& project, const CopyPlace& place) {
            project.assets = {assetAt(QStringLiteral("a"), place.root.filePath(QStringLiteral("gone.mp4")))};
            // Library entries are keyed by asset id, so this one belongs to the asset above.
            // Without it, the missing file would stop the plan.
            project.library.insert(
                QStringLiteral("a"), QJsonObject{{QStringLiteral("resourceId"), QStringLiteral("r")}});
        },
        0, false},
    {"a shared import is not copied",
        [](Project& project, const CopyPlace& place) {
            project.assets = {assetAt(QStringLiteral("a"), place.footage)};
            // The footage is the same as in the first case, where it is copied; this entry alone
            // makes the difference.
            project.library.insert(
                QStringLiteral("a"), QJsonObject{{QStringLiteral("sharedImportId"), QStringLiteral("s")}});
        },
        0, false},
    {"a virtual compound has no file to copy",
        [](Project& project, const CopyPlace& place) {
            // Nothing exists at this path, and the flag keeps that from being reported as missing.
            project.assets = {assetAt(QStringLiteral("a"), place.root.filePath(QStringLiteral("compound")))};
            project.library.insert(QStringLiteral("a"), QJsonObject{{QStringLiteral("virtualCompound"), true}});
        },
        0, false},
    {"a missing file stops the whole copy",
        [](Project& project, const CopyPlace& place) {
            // The first asset could be copied, yet the plan must hold no copies: it is all or
            // nothing.
            project.assets = {assetAt(QStringLiteral("a"), place.footage),
                assetAt(QStringLiteral("b"), place.root.filePath(QStringLiteral("gone.mp4")))};
        },
        0, true},
    {"a folder in place of a file is missing",
        [](Project& project, const CopyPlace& place) {
            // The path exists, since it is the folder that holds clip.mp4, so a mere check for
            // existence would not be enough.
            project.assets = {assetAt(QStringLiteral("a"), place.root.filePath(QStringLiteral("footage")))};
        },
        0, true},
};

TEST(MediaCopy, PlansOneCopyPerOutsideFile)
{
    for (const PlanCase& row : kPlanCases) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, so no case sees files of another.
        const CopyPlace place;
        Project project;
        row.arrange(project, place);
        const MediaCopyPlan plan = planMediaCopy(project, place.media);
        EXPECT_EQ(plan.copies.size(), row.copied);
        EXPECT_EQ(plan.missingPath.isEmpty(), !row.missing);
        if (row.missing) {
            EXPECT_EQ(plan.missingPath, project.assets.constLast().path);
        }
        qint64 bytes = 0;
        for (const MediaCopy& copy : plan.copies) {
            // assetPath is the path as the project stores it, while source is the resolved file.
            EXPECT_EQ(copy.source, QFileInfo(copy.assetPath).canonicalFilePath());
            // Targets lie directly in Media, without subfolders.
            EXPECT_EQ(QFileInfo(copy.target).absolutePath(), place.media);
            // The original name follows a prefix. One ending fits all rows because clip.mp4 is the
            // only file they copy.
            EXPECT_TRUE(copy.target.endsWith(QStringLiteral("_clip.mp4"))) << copy.target.toStdString();
            EXPECT_FALSE(QFileInfo::exists(copy.target));
            bytes += QFileInfo(copy.source).size();
        }
        // A plan that stopped at a missing file has no copies, so its total must be 0.
        EXPECT_EQ(plan.totalBytes, bytes);
    }
}

TEST(MediaCopy, TwoCopiesOfOneNameGetTargetsOfTheirOwn)
{
    const CopyPlace place;
    // The name equals that of the footage, but the folder and the content differ.
    const QString other = place.root.filePath(QStringLiteral("other/clip.mp4"));
    test::writeFile(other, "other");
    Project project;
    project.assets = {assetAt(QStringLiteral("a"), place.footage), assetAt(QStringLiteral("b"), other)};
    const MediaCopyPlan plan = planMediaCopy(project, place.media);
    ASSERT_EQ(plan.copies.size(), 2);
    // Neither target is on disk while planning, so looking for existing files would not be enough
    // to keep the two apart.
    EXPECT_NE(plan.copies.at(0).target, plan.copies.at(1).target);
}

TEST(MediaCopy, AdoptedCopiesRenameAssetsAndLutOriginals)
{
    Project project;
    // The assets cover three library states: "a" has no entry, "b" has a name, and "c" has only a
    // LUT original.
    project.assets = {assetAt(QStringLiteral("a"), QStringLiteral("/footage/clip.mp4")),
        assetAt(QStringLiteral("b"), QStringLiteral("/footage/named.mp4")),
        assetAt(QStringLiteral("c"), QStringLiteral("/footage/untouched.mp4"))};
    project.library.insert(QStringLiteral("b"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Beach")}});
    project.library.insert(
        QStringLiteral("c"), QJsonObject{{QStringLiteral("lutOriginalPath"), QStringLiteral("/footage/look.cube")}});
    // A copy is matched by the stored path. The third one fits no asset, only the lutOriginalPath
    // in the library entry of "c".
    const QList<MediaCopy> copies = {
        {QStringLiteral("/footage/clip.mp4"), QStringLiteral("/footage/clip.mp4"),
            QStringLiteral("/p/Media/1_clip.mp4")},
        {QStringLiteral("/footage/named.mp4"), QStringLiteral("/footage/named.mp4"),
            QStringLiteral("/p/Media/2_named.mp4")},
        {QStringLiteral("/footage/look.cube"), QStringLiteral("/footage/look.cube"),
            QStringLiteral("/p/Media/3_look.cube")},
    };
    adoptMediaCopies(project, copies);
    EXPECT_EQ(project.assets.at(0).path, QStringLiteral("/p/Media/1_clip.mp4"));
    // The entry is created for this. The path now ends in 1_clip.mp4, so the original name would
    // otherwise be lost.
    EXPECT_EQ(project.library.value(QStringLiteral("a")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("clip.mp4"))
        << "the library keeps the original file name";
    EXPECT_EQ(project.assets.at(1).path, QStringLiteral("/p/Media/2_named.mp4"));
    EXPECT_EQ(project.library.value(QStringLiteral("b")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("Beach"))
        << "a name given before stays";
    // No copy names this path, so it stays even though the library entry of the same asset
    // changes.
    EXPECT_EQ(project.assets.at(2).path, QStringLiteral("/footage/untouched.mp4"));
    EXPECT_EQ(project.library.value(QStringLiteral("c")).toObject().value(QStringLiteral("lutOriginalPath")).toString(),
        QStringLiteral("/p/Media/3_look.cube"));
}

} // namespace
} // namespace tesk
