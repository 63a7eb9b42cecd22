/*
 * Runs tidiedForClose over a table of small projects and checks which assets and library entries
 * are left. Each row changes a fresh base project through its own function, and the test then
 * compares the remaining asset ids, the library keys and the clips. Generated assets depend on use
 * by a clip, while user assets stay regardless.
 */
#include "EditorTestSupport.h"

#include "editor/Lifecycle/ClosingTidy.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The generated mark sets this asset apart from the user assets of the base project, and makes it
// one that may be dropped when unused.
Asset generatedStill(const QString& id)
{
    return test::TestAsset(id, QStringLiteral("/project/media/%1.png").arg(id))
        .lasting(5000)
        .picture(16, 16)
        .rate(30)
        .still()
        .generated();
}

// Each case starts from two user assets with one clip (asset-0) and changes one thing; the
// tidy project keeps exactly `assets`, and of the library exactly `library`.
struct TidyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and each has
    // to build what it needs itself.
    void (*arrange)(Project& project);
    QStringList assets;
    // QJsonObject returns its keys sorted, so the expected names have to be listed in sorted
    // order, whatever order they were inserted in.
    QStringList library;
};

const TidyCase kTidyCases[] = {
    {"user assets stay, used or not", [](Project&) {}, {"asset-0", "asset-1"}, {}},
    {"an unused generated asset goes with its library entry",
        [](Project& project) {
            project.assets.append(generatedStill(QStringLiteral("gen")));
            project.library.insert(QStringLiteral("gen"), QJsonObject{{QStringLiteral("name"), QStringLiteral("gen")}});
        },
        {"asset-0", "asset-1"}, {}},
    {"a generated asset on the timeline stays with its entry",
        [](Project& project) {
            project.assets.append(generatedStill(QStringLiteral("gen")));
            project.library.insert(QStringLiteral("gen"), QJsonObject{{QStringLiteral("name"), QStringLiteral("gen")}});
            Clip clip = makeClip(QStringLiteral("gen"), 0, 1000);
            clip.id = QStringLiteral("gen-clip");
            project.clips.append(clip);
        },
        {"asset-0", "asset-1", "gen"}, {"gen"}},
    {"a user asset's entry stays",
        [](Project& project) {
            // No clip uses asset-1, yet its entry stays: an entry depends on its asset being kept,
            // not on the timeline.
            project.library.insert(
                QStringLiteral("asset-1"), QJsonObject{{QStringLiteral("name"), QStringLiteral("beach.mp4")}});
        },
        {"asset-0", "asset-1"}, {"asset-1"}},
    {"an entry whose asset is gone goes",
        [](Project& project) {
            project.library.insert(QStringLiteral("gone"), QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}});
        },
        {"asset-0", "asset-1"}, {}},
    {"project-wide keys stay",
        [](Project& project) {
            // These keys match no asset id, just like "gone" in the row above, but they hold data
            // of the whole project and must not be cleared as leftovers.
            for (const char* key : {"folders", "projectSettings", "subtitleOptions", "audioResources", "resources"})
                project.library.insert(QString::fromLatin1(key), QJsonObject{});
        },
        {"asset-0", "asset-1"}, {"audioResources", "folders", "projectSettings", "resources", "subtitleOptions"}},
};

TEST(ClosingTidy, KeepsWhatTheProjectStillUses)
{
    for (const TidyCase& tidy : kTidyCases) {
        SCOPED_TRACE(tidy.name);
        Project project = projectWithClips(2);
        // Taking the last clip away leaves asset-1 without a use, which gives each row an unused
        // user asset to keep.
        project.clips.removeLast();
        tidy.arrange(project);
        const Project kept = tidiedForClose(project);
        QStringList assets;
        for (const Asset& asset : kept.assets)
            assets.append(asset.id);
        EXPECT_EQ(assets, tidy.assets);
        EXPECT_EQ(kept.library.keys(), tidy.library);
        EXPECT_TRUE(kept.clips == project.clips) << "clips are not touched";
    }
}

} // namespace
} // namespace tesk
