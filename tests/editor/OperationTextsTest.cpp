/*
 * Checks how views of running and failed operations are put into the interface language. A view
 * maps a clip id to a map of members whose words are Chinese source text; shownOperations
 * translates a copy on reading, and operationsReadDifferently tells whether a view holds words
 * that a language change affects. Both tests switch the one UiLanguage instance of the process, so
 * they end by setting it back to "zh" for whatever runs after them.
 */
#include "EditorTestSupport.h"

#include "app/UiLanguage.h"
#include "editor/Operations/ClipOperationRegistry.h"
#include "editor/Operations/OperationTexts.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Builds the inner map of a view from short literals. The keys must be Latin-1, and a key given
// twice keeps its last value.
QVariantMap entry(std::initializer_list<std::pair<const char*, QVariant>> members)
{
    QVariantMap map;
    for (const auto& [key, value] : members)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// The entries keep their words as source text; the view is read in the current language, and a
// change of language is announced only for a view that holds words reading differently. The
// flags, numbers, kinds and tokens of an entry are never touched, even where they hold a
// Chinese word.
TEST(OperationTexts, TheViewReadsInTheCurrentLanguage)
{
    struct Row {
        const char* name;
        QVariantMap view;
        // Whether operationsReadDifferently should answer true. One value serves the three
        // languages of the loop, because the answer depends on the words and not on the language
        // in use.
        bool rewords;
    };
    const QString waiting = QStringLiteral("等待处理");
    const QString freeze = QStringLiteral("定格");
    const QString missing = QStringLiteral("素材文件不存在");
    // The same word is placed in "kind" or "token" as well as in "operation", so a translation
    // that goes by value instead of by member name is caught. "BS-RoFormer" and "42" sit in
    // translated members but read the same everywhere, which is why the fourth row expects false.
    const Row rows[] = {
        {"a running operation's name and stage",
            {{QStringLiteral("c1"),
                entry(
                    {{"busy", true}, {"kind", freeze}, {"operation", freeze}, {"stage", waiting}, {"progress", 0.5}})}},
            true},
        {"a failure note's error",
            {{QStringLiteral("c2"),
                entry({{"busy", false}, {"operation", QStringLiteral("文字朗读")}, {"stage", QStringLiteral("失败")},
                    {"error", missing}, {"token", freeze}})}},
            true},
        {"one worded entry among names and numbers",
            {{QStringLiteral("a"),
                 entry({{"operation", QStringLiteral("BS-RoFormer")}, {"stage", QStringLiteral("42")}})},
                {QStringLiteral("b"), entry({{"operation", freeze}})}},
            true},
        {"names and numbers only",
            {{QStringLiteral("a"),
                entry({{"operation", QStringLiteral("BS-RoFormer")}, {"stage", QStringLiteral("42")},
                    {"progress", -1}})}},
            false},
        {"no operations", {}, false},
    };
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    for (const Row& row : rows)
        EXPECT_EQ(shownOperations(row.view), row.view) << row.name << ": the source language shows the sources";

    for (const char* code : {"en", "ja", "zh"}) {
        language->setLanguage(QString::fromLatin1(code));
        for (const Row& row : rows) {
            // Under "zh" the shown view equals the source, yet worded rows must still answer true:
            // going from "ja" back to "zh" changes the words on screen too.
            EXPECT_EQ(operationsReadDifferently(row.view, *language), row.rewords) << row.name << " in " << code;
            const QVariantMap shown = shownOperations(row.view);
            // Checked before the members, since looking up a lost clip id would give an empty map
            // and a less telling failure.
            ASSERT_EQ(shown.keys(), row.view.keys()) << row.name;
            for (auto it = row.view.cbegin(); it != row.view.cend(); ++it) {
                const QVariantMap source = it.value().toMap();
                const QVariantMap read = shown.value(it.key()).toMap();
                ASSERT_EQ(read.keys(), source.keys()) << row.name;
                for (auto member = source.cbegin(); member != source.cend(); ++member) {
                    // These three members are the ones that get translated; the rest must come
                    // back with value and type untouched, such as progress as 0.5 or busy as a
                    // bool.
                    const bool worded = member.key() == QLatin1String("operation")
                        || member.key() == QLatin1String("stage") || member.key() == QLatin1String("error");
                    // Taking the expectation from the language table keeps the test independent of
                    // the actual translations.
                    const QVariant expected
                        = worded ? QVariant(language->text(member.value().toString())) : member.value();
                    EXPECT_EQ(read.value(member.key()), expected) << row.name << " " << member.key().toStdString();
                }
            }
        }
    }
    language->setLanguage(QStringLiteral("en"));
    // The loop above would also pass if the table handed back its input, so one error is checked
    // to differ from its Chinese source. English is set again first because the loop ended on
    // "zh".
    EXPECT_NE(shownOperations(rows[1].view).value(QStringLiteral("c2")).toMap().value(QStringLiteral("error")), missing)
        << "the English table words the error";
    language->setLanguage(QStringLiteral("zh"));
}

// A failure note the registry leaves in source form reads in the language of the moment it is
// looked at, not in the one the operation failed in.
TEST(OperationTexts, AFailureNoteFollowsALaterChangeOfLanguage)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("en"));
    const Project project = projectWithClips(1);
    // The operation is prepared while English is active but is named in source text, so a
    // translation made too early would show up in the last check of this test.
    const ClipOperationRegistry::Operation op = ClipOperationRegistry::prepare(project, QStringLiteral("/p/trip.tesk"),
        QStringLiteral("clip-0"), false, QStringLiteral("freeze"), QStringLiteral("定格"));
    ASSERT_NE(op, nullptr);
    ClipOperationRegistry registry;
    registry.add(op);
    // The operation leaves the registry before its failure is noted, so what addView reports for
    // "clip-0" is the note and not a running operation.
    registry.remove(op);
    registry.noteFailure(*op, QStringLiteral("素材文件不存在"));
    // The view is taken once, under English. The readings below come from this same map, so a
    // difference between them can come just from the language at reading time.
    QVariantMap view;
    registry.addView(&view, project.timelineId);

    language->setLanguage(QStringLiteral("de"));
    EXPECT_TRUE(operationsReadDifferently(view, *language));
    const QVariantMap german = shownOperations(view).value(QStringLiteral("clip-0")).toMap();
    EXPECT_EQ(german.value(QStringLiteral("error")).toString(), language->text(QStringLiteral("素材文件不存在")));
    EXPECT_EQ(german.value(QStringLiteral("operation")).toString(), language->text(QStringLiteral("定格")));
    EXPECT_EQ(german.value(QStringLiteral("stage")).toString(), language->text(QStringLiteral("失败")));
    language->setLanguage(QStringLiteral("en"));
    // German and English must differ, otherwise the note could have been frozen in one language
    // and the comparisons above would not reveal it.
    EXPECT_NE(shownOperations(view).value(QStringLiteral("clip-0")).toMap().value(QStringLiteral("error")),
        german.value(QStringLiteral("error")));
    language->setLanguage(QStringLiteral("zh"));
    // In the source language the result equals the stored view, which proves that the note itself
    // holds Chinese although it was written under English.
    EXPECT_EQ(shownOperations(view), view);
}

} // namespace
