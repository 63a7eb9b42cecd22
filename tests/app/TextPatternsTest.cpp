#include "app/TextPatterns.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(TextPatterns, PlaceholdersInOrderOfFirstAppearance)
{
    EXPECT_EQ(placeholdersOf(QStringLiteral("%2 / %1 / %2 / %10 / %0 / %")),
        (QStringList{QStringLiteral("%2"), QStringLiteral("%1"), QStringLiteral("%10")}));
}

TEST(TextPatterns, FillsInOnePass)
{
    const QHash<QString, QString> values
        = {{QStringLiteral("%1"), QStringLiteral("%2")}, {QStringLiteral("%2"), QStringLiteral("100%")}};
    EXPECT_EQ(fillPlaceholders(QStringLiteral("%1 and %2, %10, %3"), values), QStringLiteral("%2 and 100%, %10, %3"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("no placeholders"), values), QStringLiteral("no placeholders"));
    EXPECT_EQ(fillPlaceholders(QStringLiteral("%1%1"), values), QStringLiteral("%2%2"));
}

TEST(TextPatterns, MatchesWholeTextsOnly)
{
    const auto values = matchTemplate(QStringLiteral("[%1] (%2)"), QStringLiteral("[a.b] (c*d)"));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->value(QStringLiteral("%1")), QStringLiteral("a.b"));
    EXPECT_EQ(values->value(QStringLiteral("%2")), QStringLiteral("c*d"));
    // Regular-expression characters of the key are literal.
    EXPECT_FALSE(matchTemplate(QStringLiteral("[%1] (%2)"), QStringLiteral("xa] (b)")).has_value());
    EXPECT_FALSE(matchTemplate(QStringLiteral("no placeholder"), QStringLiteral("no placeholder")).has_value());
    // The dot matches line breaks, and the end is the end of the text.
    const auto multiline = matchTemplate(QStringLiteral("a %1"), QStringLiteral("a b\n"));
    ASSERT_TRUE(multiline.has_value());
    EXPECT_EQ(multiline->value(QStringLiteral("%1")), QStringLiteral("b\n"));
}

TEST(TextPatterns, TemplatesAreTriedInKeyOrder)
{
    const QMap<QString, QString> table = {{QStringLiteral("%1 个"), QStringLiteral("first %1")},
        {QStringLiteral("共 %1"), QStringLiteral("second %1")},
        {QStringLiteral("共 %2"), QStringLiteral("skipped %2")}};
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("共 3 个")), QStringLiteral("first 共 3"));
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("共 3")), QStringLiteral("second 3"));
    EXPECT_FALSE(translateByTemplate(table, QStringLiteral("其他")).has_value());
}

} // namespace
