/*
 * Runs exportNotice over the three outcomes, for a timeline export and for a selection export, and
 * compares the status text and the two flags it returns.
 */
#include "editor/Export/ExportOutcome.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

struct NoticeCase {
    const char* name;
    ExportOutcome outcome;
    bool clipExportActive;
    const char* status; // nullptr: the status stays
    bool raisesError;
    bool announcesCompletion;
};

// GoogleTest prints the parameter of a failing case through this operator and would otherwise dump
// its bytes. It has to stay in the namespace of NoticeCase to be found.
std::ostream& operator<<(std::ostream& out, const NoticeCase& c)
{
    return out << c.name;
}

class ExportNotices : public ::testing::TestWithParam<NoticeCase> { };

TEST_P(ExportNotices, FollowTheKindOfExport)
{
    const NoticeCase& row = GetParam();
    const ExportNotice notice = exportNotice(row.outcome, row.clipExportActive, QStringLiteral("/out/a.mp4"));
    // A missing status and an empty one differ: the first leaves the shown text alone, the second
    // would clear it, so the optional itself is compared.
    if (row.status)
        EXPECT_EQ(notice.status, std::optional<QString>(QString::fromUtf8(row.status)));
    else
        EXPECT_FALSE(notice.status.has_value());
    EXPECT_EQ(notice.raisesError, row.raisesError);
    EXPECT_EQ(notice.announcesCompletion, row.announcesCompletion);
}

// A completed selection export still announces its completion although it sets no status, and a
// cancelled one shows the same text as a timeline export.
INSTANTIATE_TEST_SUITE_P(Outcomes, ExportNotices,
    ::testing::Values(
        NoticeCase{"timeline export completed", ExportOutcome::Completed, false, "导出完成：/out/a.mp4", false, true},
        NoticeCase{"timeline export failed", ExportOutcome::Failed, false, "导出失败", true, false},
        NoticeCase{"timeline export cancelled", ExportOutcome::Cancelled, false, "已取消导出", false, false},
        // A selection export speaks through its clip operations.
        NoticeCase{"selection export completed", ExportOutcome::Completed, true, nullptr, false, true},
        NoticeCase{"selection export failed", ExportOutcome::Failed, true, nullptr, false, false},
        NoticeCase{"selection export cancelled", ExportOutcome::Cancelled, true, "已取消导出", false, false}));

} // namespace
