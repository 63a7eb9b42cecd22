/*
 * Loads the font for Hindi from the program's resources and checks that Qt accepts it and reports
 * a Devanagari family.
 */
#include <QFile>
#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(UiLanguageFont, TheHindiFontIsCompiledIntoTheProgram)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/fonts/NotoSansDevanagari.ttf")));
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NotoSansDevanagari.ttf"));
    ASSERT_NE(id, -1);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).join(',').contains(QStringLiteral("Devanagari")));
}
