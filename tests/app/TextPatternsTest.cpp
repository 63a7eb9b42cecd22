/*
 * Checks the text functions that translate by pattern: they list and fill placeholders, match a
 * finished text against a template, and reword it through a table of templates. Numbered
 * placeholders stand for any text, %n for a whole number that can also choose the wording. No
 * state is shared, as each test builds its own tables.
 */
#include "app/TextPatterns.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

TEST(TextPatterns, PlaceholdersInOrderOfFirstAppearance)
{
    // The second %2 is not listed again, %10 is one placeholder and not %1 followed by a 0, and
    // neither %0 nor a lone % counts.
    EXPECT_EQ(placeholdersOf(QStringLiteral("%2 / %1 / %2 / %10 / %0 / %")),
        (QStringList{QStringLiteral("%2"), QStringLiteral("%1"), QStringLiteral("%10")}));
}

TEST(TextPatterns, FillsInOnePass)
{
    // The value of %1 looks like a placeholder itself. Filling in two passes would turn "%2 and
    // 100%" into "100% and 100%".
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
    // A key without placeholders never matches here, not even an identical text.
    EXPECT_FALSE(matchTemplate(QStringLiteral("no placeholder"), QStringLiteral("no placeholder")).has_value());
    // The dot matches line breaks, and the end is the end of the text.
    const auto multiline = matchTemplate(QStringLiteral("a %1"), QStringLiteral("a b\n"));
    ASSERT_TRUE(multiline.has_value());
    EXPECT_EQ(multiline->value(QStringLiteral("%1")), QStringLiteral("b\n"));
}

TEST(TextPatterns, TemplatesAreTriedInKeyOrder)
{
    // QMap iterates in key order, and "%" sorts before "共". "共 3 个" fits the first two keys, so
    // "%1 个" wins with %1 as "共 3"; "共 3" lacks the ending and goes to the second.
    const QMap<QString, QString> table = {{QStringLiteral("%1 个"), QStringLiteral("first %1")},
        {QStringLiteral("共 %1"), QStringLiteral("second %1")},
        {QStringLiteral("共 %2"), QStringLiteral("skipped %2")}};
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("共 3 个")), QStringLiteral("first 共 3"));
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("共 3")), QStringLiteral("second 3"));
    EXPECT_FALSE(translateByTemplate(table, QStringLiteral("其他")).has_value());
}

TEST(TextPatterns, ACountIsAWholeNumberWordedByItsForm)
{
    EXPECT_EQ(
        placeholdersOf(QStringLiteral("%1 and %n, %n")), (QStringList{QStringLiteral("%1"), QStringLiteral("%n")}));
    EXPECT_EQ(withCount(QStringLiteral("已删除 %n 项"), 12), QStringLiteral("已删除 12 项"));
    // A minus sign belongs to the count.
    EXPECT_EQ(matchTemplate(QStringLiteral("删 %n 项"), QStringLiteral("删 -3 项"))->value(QStringLiteral("%n")),
        QStringLiteral("-3"));
    EXPECT_FALSE(matchTemplate(QStringLiteral("删 %n 项"), QStringLiteral("删 三 项")).has_value());
    EXPECT_TRUE(isTemplate(QStringLiteral("删 %n 项")));
    // Having %2 but neither %1 nor %n does not make a text a template.
    EXPECT_FALSE(isTemplate(QStringLiteral("删 %2 项")));

    const QMap<QString, QString> table = {{QStringLiteral("%1 删 %n 项"), QStringLiteral("%1 deleted %n")}};
    // Stands in for a language's plural forms. It is handed the table's key, not the built text,
    // and returns a wording whose placeholders are still open.
    const auto forms = [&table](const QString& key, qint64 count) {
        EXPECT_TRUE(table.contains(key));
        return count == 1 ? QStringLiteral("%1: one") : QStringLiteral("%1: %n items");
    };
    // The worded form gets the number and the other parts, each filled once.
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("甲 删 1 项"), {}, forms), QStringLiteral("甲: one"));
    // Here %1 stands for the literal text "%n", which must not be replaced by the count 2
    // afterwards.
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("%n 删 2 项"), {}, forms), QStringLiteral("%n: 2 items"));
    // Without a wording of counts the table's entry is filled in.
    EXPECT_EQ(translateByTemplate(table, QStringLiteral("甲 删 2 项")), QStringLiteral("甲 deleted 2"));
}

} // namespace
