/*
 * Checks what a text tracking job reports and guards while it runs: which clip is busy, what its
 * view says, and whether a candidate project may replace the current one. The job counts as
 * running as long as its thread object exists, so the tests steer it with a thread that is never
 * started.
 */
#include "editor/Text/TextTrackingJob.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tesk;

namespace {

TextClip title(const QString& id)
{
    TextClip clip;
    clip.id = id;
    clip.text = QStringLiteral("你好");
    clip.durationMs = 1000;
    clip.lane = 1;
    return clip;
}

// A tracking of "title" whose thread lives as long as the fixture.
struct Tracking {
    // Declared before the job, so it is destroyed after it.
    std::unique_ptr<QThread> thread = std::make_unique<QThread>();
    TextTrackingJob job;
    Project current;

    Tracking()
    {
        current.texts = {title(QStringLiteral("title")), title(QStringLiteral("other"))};
        job.textTrackingThread = thread.get();
        job.trackedTextId = QStringLiteral("title");
        job.textTrackingProgress = 0.25;
    }
};

TEST(TextTrackingJob, WithoutAThreadNothingIsBusy)
{
    TextTrackingJob job;
    // An id alone is not a tracking: without a thread the view is empty, and preserves accepts
    // even projects that lack the clip.
    job.trackedTextId = QStringLiteral("title");
    EXPECT_FALSE(job.running());
    EXPECT_FALSE(job.busy(QStringLiteral("title")));
    EXPECT_FALSE(job.selectedIn({QStringLiteral("title")}));
    EXPECT_TRUE(job.view().isEmpty());
    Project changed;
    EXPECT_TRUE(job.preserves(Project(), changed));
}

TEST(TextTrackingJob, TheTrackedTextClipIsBusy)
{
    Tracking tracking;
    EXPECT_TRUE(tracking.job.busy(QStringLiteral("title")));
    EXPECT_FALSE(tracking.job.busy(QStringLiteral("other")));
    // One tracked id among several is enough.
    EXPECT_TRUE(tracking.job.selectedIn({QStringLiteral("other"), QStringLiteral("title")}));
    EXPECT_FALSE(tracking.job.selectedIn({QStringLiteral("other")}));
    EXPECT_EQ(tracking.job.view(),
        (QVariantMap{{QStringLiteral("title"),
            QVariantMap{{QStringLiteral("busy"), true}, {QStringLiteral("operation"), QStringLiteral("文字跟踪")},
                {QStringLiteral("stage"), QStringLiteral("跟踪画面")}, {QStringLiteral("progress"), 0.25}}}}));

    // The thread deleting itself ends the tracking.
    tracking.thread.reset();
    EXPECT_FALSE(tracking.job.busy(QStringLiteral("title")));
}

// The edit is a plain function pointer, so the lambdas in the table cannot capture.
struct CandidateCase {
    const char* name;
    void (*edit)(Project&);
    bool accepted;
};

// Lets GoogleTest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const CandidateCase& c)
{
    return out << c.name;
}

class TrackedTextGuard : public ::testing::TestWithParam<CandidateCase> { };

TEST_P(TrackedTextGuard, RefusesCandidatesThatChangeTheTrackedClip)
{
    Tracking tracking;
    Project candidate = tracking.current;
    GetParam().edit(candidate);
    EXPECT_EQ(tracking.job.preserves(tracking.current, candidate), GetParam().accepted);
}

// The tracked clip is found by id, not by position, so a swap passes, while a new start time or a
// removal does not.
INSTANTIATE_TEST_SUITE_P(Candidates, TrackedTextGuard,
    ::testing::Values(CandidateCase{"unchanged", [](Project&) {}, true},
        CandidateCase{"another text changed", [](Project& p) { p.texts[1].text = QStringLiteral("x"); }, true},
        CandidateCase{"the clips reordered", [](Project& p) { p.texts.swapItemsAt(0, 1); }, true},
        CandidateCase{"the tracked text changed", [](Project& p) { p.texts[0].text = QStringLiteral("x"); }, false},
        CandidateCase{"the tracked clip moved", [](Project& p) { p.texts[0].startMs = 500; }, false},
        CandidateCase{"the tracked clip removed", [](Project& p) { p.texts.removeFirst(); }, false},
        CandidateCase{"every text removed", [](Project& p) { p.texts.clear(); }, false}));

TEST(TrackedTextGuard, NothingPassesWhenTheCurrentProjectLostTheClip)
{
    Tracking tracking;
    const Project candidate = tracking.current;
    tracking.current.texts.clear();
    EXPECT_FALSE(tracking.job.preserves(tracking.current, candidate));
    // Even the project compared with itself is refused: a clip missing on both sides does not
    // count as unchanged.
    EXPECT_FALSE(tracking.job.preserves(tracking.current, tracking.current));
}

} // namespace
