#include "app/UiLanguage.h"
#include "HostileFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace tesk;

namespace {

const QString fixtures = QStringLiteral(TESK_TEST_DATA "/i18n/");

std::unique_ptr<UiLanguage> languageIn(const QString& code)
{
    auto language = std::make_unique<UiLanguage>(fixtures);
    language->setLanguage(code);
    return language;
}

QString storedLanguage()
{
    return QSettings().value(QStringLiteral("ui/language")).toString();
}

// Each test starts from an empty settings store, also when the tests share a process.
class UiLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
};

struct LookupCase {
    const char* language;
    const char* source;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const LookupCase& c)
{
    return out << c.language << " "
               << QString::fromUtf8(c.source).replace(QLatin1Char('\n'), QLatin1String("\\n")).toStdString();
}

class Lookup : public ::testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override { QSettings().clear(); }
};

TEST_P(Lookup, FindsTheTextToShow)
{
    const LookupCase& c = GetParam();
    const auto language = languageIn(QString::fromUtf8(c.language));
    EXPECT_EQ(language->text(QString::fromUtf8(c.source)).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, Lookup,
    ::testing::Values(
        // Chinese is the source itself, even where other tables have entries.
        LookupCase{"zh", "确定", "确定"}, LookupCase{"fr", "确定", "D'accord"},
        // An entry equal to its key counts as untranslated, except in zh-TW and ja.
        LookupCase{"fr", "保存", "Save"}, LookupCase{"zh-TW", "保存", "保存"}, LookupCase{"ja", "保存", "保存"},
        LookupCase{"zh-TW", "导出", "匯出"},
        // An empty value counts as missing.
        LookupCase{"fr", "空值", "空值"},
        // A missing key falls back to English, then to the source.
        LookupCase{"de", "保存", "Save"}, LookupCase{"de", "没有条目", "没有条目"},
        // Languages whose table is missing, damaged or not an object fall back to English.
        LookupCase{"ko", "导出", "Export"}, LookupCase{"es", "保存", "Save"}, LookupCase{"it", "保存", "Save"},
        // A code outside the table is Chinese.
        LookupCase{"xx", "保存", "保存"},
        // Texts without ideographs are names or numbers and stay as they are.
        LookupCase{"de", "clip-01.mp4", "clip-01.mp4"}, LookupCase{"fr", "42", "42"}, LookupCase{"de", "", ""},
        // Texts built from a template match its pattern.
        LookupCase{"de", "已生成 12 条字幕", "12 Untertitel erstellt"},
        LookupCase{"fr", "已生成 7 条字幕", "7 sous-titres générés"},
        LookupCase{"de", "第 3 段，共 10 段", "Teil 3 von 10"}, LookupCase{"de", "10 中的 3", "3 in 10"},
        // Only English has the template: its value is used.
        LookupCase{"ko", "第 1 段，共 2 段", "Section 1 of 2"},
        // An identity entry of the current language does not hide the English template.
        LookupCase{"fr", "已导入 5 个文件", "Imported 5 files"},
        // Inserted text is never substituted again, and %1 is not the start of %10.
        LookupCase{"de", "已将 %2 改为 50%", "%2 wurde zu 50%"},
        LookupCase{"de", "已将 a%1b 改为 %2%1", "a%1b wurde zu %2%1"},
        LookupCase{"de", "已选择 4 项", "4 ausgewählt (höchstens %10)"},
        // A placeholder used twice must stand for the same text both times.
        LookupCase{"de", "甲 与 甲 相同", "甲 gleich 甲"}, LookupCase{"de", "甲 与 乙 相同", "甲 与 乙 相同"},
        // An empty template value is untranslated: English shows through, or the source stays.
        LookupCase{"fr", "已保存 3 个片段", "Saved 3 clips"}, LookupCase{"de", "已删除 3 个片段", "已删除 3 个片段"},
        // Line breaks are matched inside placeholders.
        LookupCase{"de", "已生成 1\n2 条字幕", "1\n2 Untertitel erstellt"},
        // A text that merely contains a template's text is no match.
        LookupCase{"de", "注意：已生成 12 条字幕", "注意：已生成 12 条字幕"},
        // A reason filled into a sentence as plain text is worded too, at every depth; a
        // name inside it that no table holds stays as written.
        LookupCase{"de", "无法保存工程列表：目标是文件夹：/p/工程",
            "Projektliste nicht gespeichert: Ziel ist ein Ordner: /p/工程"},
        LookupCase{"de", "无法保存工程列表：disk full", "Projektliste nicht gespeichert: disk full"},
        LookupCase{"de", "目标是文件夹：已生成 3 条字幕", "Ziel ist ein Ordner: 3 Untertitel erstellt"},
        // Paragraphs listed one after another are worded each on its own, the first with the
        // heading before it; a paragraph no table holds stays as written.
        LookupCase{"de", "部分素材导入失败，其余素材已保留：\n无法读取素材：/a.mp4\nbad",
            "Einiges nicht importiert:\nMedium nicht lesbar: /a.mp4\nbad"},
        LookupCase{"de",
            "部分素材导入失败，其余素材已保留：\n无法读取素材：/a.mp4\nbad\n\n无法读取素材：/b.mp4\nworse\n\n"
            "目标是文件夹：/c\n\n未知",
            "Einiges nicht importiert:\nMedium nicht lesbar: /a.mp4\nbad\n\nMedium nicht lesbar: /b.mp4\nworse\n\n"
            "Ziel ist ein Ordner: /c\n\n未知"}));

// Texts built with a count by a lower library ("已删除 3 个工程") are worded by that count.
INSTANTIATE_TEST_SUITE_P(BuiltWithACount, Lookup,
    ::testing::Values(LookupCase{"en", "已删除 1 个工程", "Deleted 1 project"},
        LookupCase{"en", "已删除 2 个工程", "Deleted 2 projects"},
        LookupCase{"ru", "已删除 22 个工程", "Удалено 22 проекта"}, LookupCase{"ar", "已删除 2 个工程", "حُذف مشروعان"},
        LookupCase{"en", "a.mp4 等 1 项", "a.mp4 and 1 more item"},
        // The count stands for a whole number only.
        LookupCase{"en", "已删除 x 个工程", "已删除 x 个工程"},
        // A part filled in beside the count is a name and stays as it is; the French forms are
        // empty, so English shows through.
        LookupCase{"fr", "一 等 3 项", "一 and 3 more items"}));

// Each language's plural category of a count, by the rules of the Unicode plural tables.
TEST(PluralCategory, FollowsEachLanguagesRules)
{
    struct Row {
        const char* language;
        qint64 count;
        const char* category;
    };
    const Row rows[] = {
        // One form after any number.
        {"zh", 1, "other"},
        {"zh-TW", 2, "other"},
        {"ja", 1, "other"},
        {"ko", 1, "other"},
        {"id", 1, "other"},
        {"vi", 1, "other"},
        // One and the rest; a negative count is worded as its size.
        {"en", 0, "other"},
        {"en", 1, "one"},
        {"en", 2, "other"},
        {"en", -1, "one"},
        {"de", 1, "one"},
        {"de", 0, "other"},
        {"tr", 1, "one"},
        {"tr", 2, "other"},
        // Zero is worded as one.
        {"hi", 0, "one"},
        {"hi", 1, "one"},
        {"hi", 2, "other"},
        {"fr", 0, "one"},
        {"fr", 1, "one"},
        {"fr", 2, "other"},
        // A million and its multiples.
        {"fr", 1000000, "many"},
        {"fr", 2000000, "many"},
        {"fr", 1000001, "other"},
        {"es", 0, "other"},
        {"es", 1, "one"},
        {"es", 1000000, "many"},
        {"it", 1, "one"},
        {"it", 1001000, "other"},
        {"it", 3000000, "many"},
        {"pt", 0, "other"},
        {"pt", 1, "one"},
        {"pt", 1000000, "many"},
        // By the last digit, the teens apart.
        {"ru", 1, "one"},
        {"ru", 21, "one"},
        {"ru", 101, "one"},
        {"ru", 11, "many"},
        {"ru", 2, "few"},
        {"ru", 4, "few"},
        {"ru", 22, "few"},
        {"ru", 12, "many"},
        {"ru", 14, "many"},
        {"ru", 112, "many"},
        {"ru", 5, "many"},
        {"ru", 0, "many"},
        {"ru", 111, "many"},
        // Zero, one, two, then by the last two digits.
        {"ar", 0, "zero"},
        {"ar", 1, "one"},
        {"ar", 2, "two"},
        {"ar", 3, "few"},
        {"ar", 10, "few"},
        {"ar", 103, "few"},
        {"ar", 11, "many"},
        {"ar", 99, "many"},
        {"ar", 111, "many"},
        {"ar", 100, "other"},
        {"ar", 101, "other"},
        {"ar", 102, "other"},
        {"ar", 1000, "other"},
        // A code outside the table is Chinese.
        {"xx", 1, "other"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.language) + " " + std::to_string(row.count));
        EXPECT_EQ(pluralCategory(QString::fromLatin1(row.language), row.count).toStdString(), row.category);
    }
}

// A table gives a form for each category a language names, so each of them is met by some count
// and every count meets one of them.
TEST(PluralCategory, EveryNamedCategoryIsMetAndNoOther)
{
    for (const QString& code : languageCodes()) {
        SCOPED_TRACE(code.toStdString());
        QStringList met;
        for (qint64 n = 0; n <= 1200; ++n)
            met.append(pluralCategory(code, n));
        for (qint64 n : {1000000, 2000000, 1000001})
            met.append(pluralCategory(code, n));
        met.removeDuplicates();
        met.sort();
        QStringList named = pluralCategories(code);
        named.sort();
        EXPECT_EQ(met, named);
    }
}

struct CountedCase {
    const char* language;
    const char* source;
    qint64 count;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const CountedCase& c)
{
    return out << c.language << " " << c.count << " " << c.source;
}

class Counted : public ::testing::TestWithParam<CountedCase> {
protected:
    void SetUp() override { QSettings().clear(); }
};

TEST_P(Counted, WordsATextByItsCount)
{
    const CountedCase& c = GetParam();
    const auto language = languageIn(QString::fromUtf8(c.language));
    EXPECT_EQ(language->text(QString::fromUtf8(c.source), c.count).toStdString(), std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Forms, Counted,
    ::testing::Values(CountedCase{"zh", "已删除 %n 个工程", 2, "已删除 2 个工程"},
        CountedCase{"en", "已删除 %n 个工程", 1, "Deleted 1 project"},
        CountedCase{"en", "已删除 %n 个工程", 2, "Deleted 2 projects"},
        CountedCase{"en", "已删除 %n 个工程", 0, "Deleted 0 projects"},
        CountedCase{"de", "已删除 %n 个工程", 1, "1 Projekt gelöscht"},
        CountedCase{"de", "已删除 %n 个工程", 7, "7 Projekte gelöscht"},
        CountedCase{"fr", "已删除 %n 个工程", 0, "0 projet supprimé"},
        CountedCase{"fr", "已删除 %n 个工程", 2, "2 projets supprimés"},
        CountedCase{"fr", "已删除 %n 个工程", 1000000, "1000000 de projets supprimés"},
        CountedCase{"ru", "已删除 %n 个工程", 1, "Удалён 1 проект"},
        CountedCase{"ru", "已删除 %n 个工程", 3, "Удалено 3 проекта"},
        CountedCase{"ru", "已删除 %n 个工程", 5, "Удалено 5 проектов"},
        CountedCase{"ru", "已删除 %n 个工程", 11, "Удалено 11 проектов"},
        CountedCase{"ru", "已删除 %n 个工程", 21, "Удалён 21 проект"},
        CountedCase{"ar", "已删除 %n 个工程", 0, "لم يُحذف أي مشروع"},
        CountedCase{"ar", "已删除 %n 个工程", 1, "حُذف مشروع واحد"},
        CountedCase{"ar", "已删除 %n 个工程", 2, "حُذف مشروعان"},
        CountedCase{"ar", "已删除 %n 个工程", 3, "حُذفت 3 مشاريع"},
        CountedCase{"ar", "已删除 %n 个工程", 11, "حُذف 11 مشروعًا"},
        CountedCase{"ar", "已删除 %n 个工程", 100, "حُذف 100 مشروع"},
        CountedCase{"ja", "已删除 %n 个工程", 4, "4 件のプロジェクトを削除しました"},
        // A form the table lacks is the language's own "other" form.
        CountedCase{"fr", "已选中 %n 个文件", 1, "1 fichiers sélectionnés"},
        // A text the table lacks is English, by English's category of the count.
        CountedCase{"de", "已选中 %n 个文件", 1, "1 file selected"},
        CountedCase{"ru", "已选中 %n 个文件", 2, "2 files selected"},
        // So are the languages whose table is missing or damaged, and empty forms.
        CountedCase{"ko", "已删除 %n 个工程", 1, "Deleted 1 project"},
        CountedCase{"es", "已删除 %n 个工程", 2, "Deleted 2 projects"},
        CountedCase{"fr", "%1 等 %n 项", 1, "%1 and 1 more item"},
        // A text no table holds is the source with its count.
        CountedCase{"de", "已导入 %n 首音乐", 3, "已导入 3 首音乐"},
        // A text without a count is looked up as it is.
        CountedCase{"de", "确定", 3, "Okay"}));

TEST_F(UiLanguageTest, TheProgramsTablesWordACountedText)
{
    UiLanguage language(QStringLiteral(":/i18n/"));
    language.setLanguage(QStringLiteral("en"));
    const QString projects = QStringLiteral("%n 个工程 · 最近编辑优先");
    EXPECT_EQ(language.text(projects, 1), QStringLiteral("1 project · most recently edited first"));
    EXPECT_EQ(language.text(projects, 2), QStringLiteral("2 projects · most recently edited first"));
    language.setLanguage(QStringLiteral("ru"));
    EXPECT_EQ(language.text(projects, 3), QStringLiteral("3 проекта · сначала недавно изменённые"));
}

TEST_F(UiLanguageTest, FirstStartWritesTheChosenLanguageBack)
{
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("xx"));
    UiLanguage language(fixtures);
    EXPECT_EQ(language.language(), QStringLiteral("zh"));
    EXPECT_EQ(storedLanguage(), QStringLiteral("zh"));
}

TEST_F(UiLanguageTest, FirstStartWithoutStoredLanguageWritesChinese)
{
    UiLanguage language(fixtures);
    EXPECT_EQ(language.language(), QStringLiteral("zh"));
    EXPECT_EQ(storedLanguage(), QStringLiteral("zh"));
}

TEST_F(UiLanguageTest, StartsInTheStoredLanguage)
{
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    UiLanguage language(fixtures);
    EXPECT_EQ(language.language(), QStringLiteral("de"));
    EXPECT_EQ(language.text(QStringLiteral("确定")), QStringLiteral("Okay"));
}

TEST_F(UiLanguageTest, ChangesAreWrittenAndSignalledOnce)
{
    UiLanguage language(fixtures);
    QSignalSpy spy(&language, &UiLanguage::languageChanged);

    language.setLanguage(QStringLiteral("fr"));
    EXPECT_EQ(spy.count(), 1);
    language.waitForStoredLanguage();
    EXPECT_EQ(storedLanguage(), QStringLiteral("fr"));

    // The current code again: nothing written, nothing emitted.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("marker"));
    language.setLanguage(QStringLiteral("fr"));
    EXPECT_EQ(spy.count(), 1);
    language.waitForStoredLanguage();
    EXPECT_EQ(storedLanguage(), QStringLiteral("marker"));

    // An unknown code switches to Chinese.
    language.setLanguage(QStringLiteral("klingon"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(language.language(), QStringLiteral("zh"));
    language.waitForStoredLanguage();
    EXPECT_EQ(storedLanguage(), QStringLiteral("zh"));

    // While Chinese is active an unknown code does nothing.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("marker"));
    language.setLanguage(QString());
    EXPECT_EQ(spy.count(), 2);
    language.waitForStoredLanguage();
    EXPECT_EQ(storedLanguage(), QStringLiteral("marker"));
}

// Switches in quick succession are written in the order made: the last choice is the one stored,
// also when the language object ends before anyone waits for the writes.
TEST_F(UiLanguageTest, TheLastOfQuickSwitchesIsStored)
{
    const QStringList codes{QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("en"), QStringLiteral("ar")};
    {
        UiLanguage language(fixtures);
        for (int round = 0; round < 20; ++round) {
            for (const QString& code : codes)
                language.setLanguage(code);
        }
        language.setLanguage(QStringLiteral("it"));
    }
    EXPECT_EQ(storedLanguage(), QStringLiteral("it"));
    UiLanguage again(fixtures);
    EXPECT_EQ(again.language(), QStringLiteral("it"));
}

// A language chosen again shows the texts of the tables read when it was first chosen, without
// reading its files again (here they are gone in between), and another language's texts never
// leak into it.
TEST_F(UiLanguageTest, ALanguageChosenAgainShowsTheTablesReadAtItsFirstChoice)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copies = folder.path() + QLatin1Char('/');
    for (const char* code : {"en", "fr", "de"}) {
        const QString name = QString::fromLatin1(code) + QStringLiteral(".json");
        ASSERT_TRUE(QFile::copy(fixtures + name, copies + name)) << code;
    }
    UiLanguage language(copies);
    language.setLanguage(QStringLiteral("fr"));
    const QString french = language.text(QStringLiteral("确定"));
    ASSERT_EQ(french, QStringLiteral("D'accord"));
    language.setLanguage(QStringLiteral("de"));
    EXPECT_EQ(language.text(QStringLiteral("保存")), QStringLiteral("Save")) << "the English fallback";
    ASSERT_TRUE(QFile::remove(copies + QStringLiteral("fr.json")));
    ASSERT_TRUE(QFile::remove(copies + QStringLiteral("en.json")));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        language.setLanguage(QStringLiteral("fr"));
        EXPECT_EQ(language.text(QStringLiteral("确定")), french);
        EXPECT_EQ(language.text(QStringLiteral("保存")), QStringLiteral("Save"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&OK"), french);
        language.setLanguage(QStringLiteral("zh"));
        EXPECT_EQ(language.text(QStringLiteral("确定")), QStringLiteral("确定"));
    }
}

struct SwitchCase {
    const char* from;
    const char* to;
    const char* source;
    bool differs;
};

std::ostream& operator<<(std::ostream& out, const SwitchCase& c)
{
    return out << c.from << "->" << c.to << " " << c.source;
}

class ReadsDifferently : public ::testing::TestWithParam<SwitchCase> {
protected:
    void SetUp() override { QSettings().clear(); }
};

TEST_P(ReadsDifferently, ComparesTheTextShownBeforeAndAfterTheSwitch)
{
    const SwitchCase& c = GetParam();
    const auto language = languageIn(QString::fromUtf8(c.from));
    const QString source = QString::fromUtf8(c.source);
    const QString before = language->text(source);
    language->setLanguage(QString::fromUtf8(c.to));
    EXPECT_EQ(language->readsDifferently(source), c.differs)
        << before.toStdString() << " -> " << language->text(source).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Switches, ReadsDifferently,
    ::testing::Values(
        // Chinese to a translation and back, and between two translations.
        SwitchCase{"zh", "fr", "确定", true}, SwitchCase{"fr", "zh", "确定", true},
        SwitchCase{"fr", "de", "确定", true}, SwitchCase{"fr", "es", "导出", true},
        // Both languages fall back to the same English text.
        SwitchCase{"ko", "de", "保存", false},
        // Traditional Chinese writes this text as Chinese does.
        SwitchCase{"zh", "zh-TW", "保存", false}, SwitchCase{"zh", "zh-TW", "导出", true},
        // A text no table holds stays Chinese; a name stays as it is; nothing stays nothing.
        SwitchCase{"fr", "de", "没有条目", false}, SwitchCase{"zh", "en", "Clip 7.mp4", false},
        SwitchCase{"zh", "en", "", false},
        // A text built from a template reads as the template does in each language.
        SwitchCase{"fr", "de", "已生成 12 条字幕", true}, SwitchCase{"es", "it", "已生成 12 条字幕", false}));

TEST_F(UiLanguageTest, AtTheFirstLanguageATextIsComparedWithItsSource)
{
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("en"));
    UiLanguage language(fixtures);
    ASSERT_EQ(language.language(), QStringLiteral("en"));
    EXPECT_TRUE(language.readsDifferently(QStringLiteral("确定")));
    EXPECT_FALSE(language.readsDifferently(QStringLiteral("没有条目")));
}

namespace {

// Counts the language-change events the application receives: Qt passes each on to every
// window, which walks all of its items.
class LanguageChangeCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

TEST_F(UiLanguageTest, OneSwitchIsOneLanguageChangeForTheWindows)
{
    LanguageChangeCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    {
        UiLanguage language(fixtures);
        EXPECT_EQ(counter.count, 1) << "joining the application's translators";
        language.setLanguage(QStringLiteral("fr"));
        EXPECT_EQ(counter.count, 2);
        language.setLanguage(QStringLiteral("fr"));
        EXPECT_EQ(counter.count, 2) << "the same language again";
        language.setLanguage(QStringLiteral("de"));
        EXPECT_EQ(counter.count, 3);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&OK"), QStringLiteral("Okay"));
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Replies and workers translate on their own threads while the user switches: every text they
// get belongs to one of the languages, never to a table half swapped.
TEST_F(UiLanguageTest, OtherThreadsTranslateWhileTheLanguageChanges)
{
    UiLanguage language(fixtures);
    language.setLanguage(QStringLiteral("fr"));
    const QString source = QStringLiteral("导出");
    const QString french = language.text(source);
    language.setLanguage(QStringLiteral("de"));
    const QString german = language.text(source);
    ASSERT_NE(french, german);

    std::atomic<bool> done{false};
    std::atomic<int> strange{0};
    std::atomic<int> lookups{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!done.load()) {
            const QString viaText = language.text(source);
            const QString viaQt = QCoreApplication::translate("Main", "导出");
            if ((viaText != french && viaText != german) || (viaQt != french && viaQt != german))
                ++strange;
            ++lookups;
        }
    }));
    reader->start();
    for (int i = 0; i < 200; ++i)
        language.setLanguage(i % 2 == 0 ? QStringLiteral("fr") : QStringLiteral("de"));
    // At least one look-up ran alongside, however loaded the machine.
    while (lookups.load() == 0)
        QThread::yieldCurrentThread();
    done = true;
    reader->wait();
    EXPECT_EQ(strange.load(), 0);
}

TEST_F(UiLanguageTest, OnlyArabicIsRightToLeft)
{
    UiLanguage language(fixtures);
    const QVariantList table = language.languages();
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table.first().toMap().value(QStringLiteral("code")).toString(), QStringLiteral("zh"));
    EXPECT_EQ(table.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("简体中文"));
    EXPECT_EQ(table.last().toMap().value(QStringLiteral("flag")).toString(), QStringLiteral("qrc:/flags/vn.svg"));
    for (const QVariant& row : table) {
        const QString code = row.toMap().value(QStringLiteral("code")).toString();
        if (code == QStringLiteral("hi"))
            continue; // would capture the base font that the Hindi test checks
        language.setLanguage(code);
        EXPECT_EQ(language.language(), code);
        EXPECT_EQ(language.rightToLeft(), code == QStringLiteral("ar")) << code.toStdString();
    }
}

TEST_F(UiLanguageTest, HindiSwapsTheApplicationFontAndLeavingRestoresIt)
{
    QFont base = QGuiApplication::font();
    base.setFamilies({QStringLiteral("Base Family")});
    QGuiApplication::setFont(base);

    UiLanguage language(fixtures);
    language.setLanguage(QStringLiteral("hi"));
    EXPECT_FALSE(language.rightToLeft());
    const QStringList families = QGuiApplication::font().families();
    ASSERT_GE(families.size(), 3);
    EXPECT_EQ(families[0], QStringLiteral("Noto Sans Devanagari"));
    EXPECT_EQ(families[1], QStringLiteral("Nirmala UI"));
    EXPECT_EQ(families[2], QStringLiteral("Base Family"));

    language.setLanguage(QStringLiteral("en"));
    EXPECT_EQ(QGuiApplication::font().families(), QStringList{QStringLiteral("Base Family")});
}

TEST_F(UiLanguageTest, QtButtonLabelsAndQsTrGoThroughTheTables)
{
    UiLanguage language(fixtures);
    QCoreApplication::installTranslator(&language);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&OK"), QStringLiteral("确定"));

    language.setLanguage(QStringLiteral("fr"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&OK"), QStringLiteral("D'accord"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Outside Qt's own contexts the English label is looked up as it is.
    EXPECT_EQ(language.translate("Main", "OK"), QStringLiteral("OK"));
    EXPECT_EQ(language.translate("Main", "导出"), QStringLiteral("Exporter"));
    EXPECT_EQ(language.translate("Main", "仅英文"), QStringLiteral("English only"));
    EXPECT_EQ(language.translate(nullptr, nullptr), QString());
    EXPECT_FALSE(language.isEmpty());
}

// Qt's own strings (its dialogs' buttons and labels) come from Qt's tables for the interface
// language; what those leave in English, ours give.
TEST_F(UiLanguageTest, QtOwnStringsFollowTheInterfaceLanguage)
{
    UiLanguage language(fixtures);
    QCoreApplication::installTranslator(&language);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), QStringLiteral("打开"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    EXPECT_EQ(QCoreApplication::translate("FileDialog", "Filter"), QStringLiteral("筛选"));

    language.setLanguage(QStringLiteral("de"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), QStringLiteral("Öffnen"));
    // Our own Chinese texts never reach Qt's tables.
    EXPECT_EQ(language.translate("QPlatformTheme", "导出"), language.text(QStringLiteral("导出")));
}

TEST_F(UiLanguageTest, AttachedEnginesRetranslateTheirBindings)
{
    UiLanguage language(fixtures);
    QQmlEngine engine;
    language.attach(&engine);

    // The windows read the language as Program.i18n (the module's singleton, which this engine
    // lacks): the component here is handed it the same way, as a property.
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "    required property QtObject i18n\n"
                      "    property string label: qsTr(\"确定\")\n"
                      "    property string deleted: qsTr(\"已删除 %n 个工程\", \"\", 21)\n"
                      "    property bool rtl: i18n.rightToLeft\n"
                      "    property int count: i18n.languages.length\n"
                      "    function choose(code) { i18n.language = code }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("i18n"), QVariant::fromValue<QObject*>(&language)}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("label").toString(), QStringLiteral("确定"));
    EXPECT_EQ(object->property("count").toInt(), 16);

    QMetaObject::invokeMethod(object.get(), "choose", Q_ARG(QVariant, QStringLiteral("de")));
    EXPECT_EQ(language.language(), QStringLiteral("de"));
    EXPECT_EQ(object->property("label").toString(), QStringLiteral("Okay"));
    EXPECT_EQ(object->property("deleted").toString(), QStringLiteral("21 Projekte gelöscht"));
    QMetaObject::invokeMethod(object.get(), "choose", Q_ARG(QVariant, QStringLiteral("ar")));
    EXPECT_TRUE(object->property("rtl").toBool());
    // The Arabic table lacks the label: English it is.
    EXPECT_EQ(object->property("label").toString(), QStringLiteral("OK"));
    EXPECT_EQ(object->property("deleted").toString(), QStringLiteral("حُذف 21 مشروعًا"));
}

TEST_F(UiLanguageTest, TimelineNames)
{
    const auto language = languageIn(QStringLiteral("de"));
    struct Case {
        const char* name;
        bool defaultName;
        const char* expected;
    };
    const Case cases[] = {
        {"主时间线", true, "Hauptzeitleiste"},
        {"主时间线", false, "主时间线"},
        {"时间线 12", true, "Zeitleiste 12"},
        {"时间线 12", false, "时间线 12"},
        {"时间线 012", true, "时间线 012"},
        {"时间线 0", true, "时间线 0"},
        {"时间线 12 ", true, "时间线 12 "},
        {"时间线12", true, "时间线12"},
        {"时间线 12\n", true, "时间线 12\n"},
        {"我的剪辑", true, "我的剪辑"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            language->timelineName(QString::fromUtf8(c.name), c.defaultName).toStdString(), std::string(c.expected))
            << c.name;
    }
}

TEST_F(UiLanguageTest, ACatalogThatIsNoFileIsEmptyAndNothingWaits)
{
    for (const tesk::test::HostileFile& hostile : tesk::test::hostileFiles()) {
        SCOPED_TRACE(hostile.name);
        QTemporaryDir folder;
        ASSERT_TRUE(hostile.place(folder.filePath(QStringLiteral("de.json")), 4 * 1024 * 1024));
        EXPECT_TRUE(loadCatalog(QStringLiteral("de"), folder.path() + QLatin1Char('/')).isEmpty());
    }
}

TEST_F(UiLanguageTest, MissingCatalogIsEmpty)
{
    EXPECT_TRUE(loadCatalog(QStringLiteral("ko"), fixtures).isEmpty());
    EXPECT_TRUE(loadCatalog(QStringLiteral("es"), fixtures).isEmpty());
    EXPECT_TRUE(loadCatalog(QStringLiteral("it"), fixtures).isEmpty());
    EXPECT_EQ(
        loadCatalog(QStringLiteral("de"), fixtures).value(QStringLiteral("确定")).toString(), QStringLiteral("Okay"));
}

TEST_F(UiLanguageTest, SharedInstanceUsesTheProgramResources)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language, UiLanguage::instance());
    EXPECT_EQ(language->parent(), QCoreApplication::instance());
    const QJsonObject transitions = loadCatalog(QStringLiteral("transition-labels"));
    EXPECT_EQ(transitions.size(), 16);
    EXPECT_TRUE(transitions.value(QStringLiteral("zh")).isObject());
}

} // namespace
