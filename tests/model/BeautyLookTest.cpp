#include "model/settings/BeautyLook.h"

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
    EXPECT_EQ(look.objects, persons);
    EXPECT_NE(look, beautyLook(QJsonObject{{"bodyEnabled", true}, {"beautyObjects", persons}}));
}

} // namespace
} // namespace tesk
