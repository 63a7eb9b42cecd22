/*
 * Checks that a preview quality set through the editor reaches its scrub preview held to 0 through
 * 3, and that the meta-object lists the setter. Each table row gets its own editor.
 */
#include "EditorTestSupport.h"

#include "media/scrub/ScrubPreview.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

struct QualityCase {
    const char* name;
    int asked;
    int stored;
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the row's name instead
// of its raw bytes.
void PrintTo(const QualityCase& value, std::ostream* out)
{
    *out << value.name;
}

class PreviewQuality : public ::testing::TestWithParam<QualityCase> { };

TEST_P(PreviewQuality, ReachesTheScrubPreview)
{
    EditorFixture editor;
    editor->setPreviewQuality(GetParam().asked);
    EXPECT_EQ(editor->scrubPreviewObject()->quality(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Table, PreviewQuality,
    ::testing::Values(QualityCase{"full", 0, 0}, QualityCase{"smooth", 2, 2}, QualityCase{"low", 3, 3},
        QualityCase{"aboveTheRangeIsLow", 9, 3}, QualityCase{"belowTheRangeIsFull", -4, 0}),
    [](const ::testing::TestParamInfo<QualityCase>& info) { return std::string(info.param.name); });

TEST(PreviewQuality, IsInvokableFromTheInterface)
{
    EditorFixture editor;
    // indexOfMethod gives -1 for an unknown signature; 0 is a valid index.
    EXPECT_GE(editor->metaObject()->indexOfMethod("setPreviewQuality(int)"), 0);
}

} // namespace
