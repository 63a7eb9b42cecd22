/*
 * Checks how a JSON object of visual settings is read into a BeautyLook, and how one person's
 * entry becomes a BeautyPersonLook with numbers and strokes. Malformed members are fed in beside
 * good ones, because the readers are expected to fall back to off, zero or empty values. Each test
 * builds its own JSON, so the tests share no state.
 */
#include "model/settings/BeautyLook.h"

#include <QJsonArray>
#include <QStringList>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(BeautyLook, WorksOnlyWithASwitchOnAndSomePersonsSettings)
{
    const QJsonObject person{{"f", QJsonObject{{"values", QJsonObject{{"smallFace", 40}}}}}};
    struct Row {
        const char* name;
        QJsonObject visual;
        bool active;
    };
    // Either switch is enough, but it must be a JSON true: the string "yes" counts as off. An
    // empty person map leaves the look inactive even with a switch on.
    const Row rows[] = {
        {"faces on with a person", {{"beautyEnabled", true}, {"beautyObjects", person}}, true},
        {"bodies on with a person", {{"bodyEnabled", true}, {"beautyObjects", person}}, true},
        {"both off", {{"beautyObjects", person}}, false},
        {"on without persons", {{"beautyEnabled", true}, {"beautyObjects", QJsonObject{}}}, false},
        {"a switch of another type", {{"beautyEnabled", "yes"}, {"beautyObjects", person}}, false},
        {"persons of another type", {{"beautyEnabled", true}, {"beautyObjects", "f"}}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(beautyLook(row.visual).active(), row.active) << row.name;
}

TEST(BeautyLook, ReadsTheAnalysisFolderAndPersons)
{
    const QJsonObject persons{{"f", QJsonObject{{"values", QJsonObject{{"smallFace", 40}}}}}};
    const BeautyLook look
        = beautyLook(QJsonObject{{"bodyEnabled", true}, {"visionData", "/tmp/vision"}, {"beautyObjects", persons}});
    EXPECT_FALSE(look.faces);
    EXPECT_TRUE(look.bodies);
    EXPECT_EQ(look.visionFolder, QStringLiteral("/tmp/vision"));
    ASSERT_EQ(look.people.keys(), QStringList{"f"});
    // Stored values run on a scale of 100, so 40 is read as 40 / 100 = 0.4.
    EXPECT_EQ(look.people.value("f").fraction("smallFace"), 0.4);
    // The two inputs differ in visionData alone, so this fails if the comparison leaves out the
    // folder.
    EXPECT_NE(look, beautyLook(QJsonObject{{"bodyEnabled", true}, {"beautyObjects", persons}}));
}

TEST(BeautyLook, ReadsAPersonsNumbersAndStrokes)
{
    const QJsonObject stroke{{"tool", "push"}, {"x", 0.25}, {"y", 0.5}, {"size", 0.1}, {"strength", 0.8}, {"dx", -0.2},
        {"dy", 0.3}, {"protect", true}};
    // The list mixes a full stroke, one whose x is a string, and a bare number. Bad members read
    // as 0 and a bad element as a default stroke, so later strokes don't shift to another index.
    const BeautyPersonLook person
        = beautyPersonLook({{"values", QJsonObject{{"smooth", 60}, {"makeup:kit", 3}, {"white", "high"}}},
            {"strokes", QJsonArray{stroke, QJsonObject{{"tool", "smooth"}, {"x", "left"}}, 7}}});
    EXPECT_EQ(person.fraction("smooth"), 0.6);
    EXPECT_EQ(person.fraction("white"), 0) << "a value that is not a number is none";
    EXPECT_EQ(person.fraction("tone"), 0);
    EXPECT_EQ(person.number("makeup:kit", 0), 3);
    EXPECT_EQ(person.number("makeupAmount:kit", 60), 60) << "the fallback where nothing is stored";
    ASSERT_EQ(person.strokes.size(), 3) << "every stroke keeps its place";
    EXPECT_EQ(person.strokes.at(0), (BeautyStroke{"push", 0.25, 0.5, 0.1, 0.8, -0.2, 0.3, true}));
    EXPECT_EQ(person.strokes.at(1), (BeautyStroke{"smooth", 0, 0, 0, 0, 0, 0, false}));
    EXPECT_EQ(person.strokes.at(2), BeautyStroke{});
    EXPECT_TRUE(beautyPersonLook({{"values", QJsonObject{{"smooth", "x"}}}}).isEmpty());
    EXPECT_TRUE(beautyLook({{"beautyEnabled", true}, {"beautyObjects", QJsonObject{{"f", 3}}}}).active())
        << "a person stored in another form still counts";
}

} // namespace
} // namespace tesk
