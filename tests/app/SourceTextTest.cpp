/*
 * Checks that a SourceText, a Chinese sentence together with what fills it, survives translation
 * and storage as one unit. Its source() stays Chinese while shown() follows the shared UiLanguage,
 * and toVariant() and fromVariant() carry it through a map. How it is built decides what is
 * translated: fillers that are SourceTexts are looked up too, those given to filled() are not, and
 * a verbatim() text is left alone entirely.
 */
#include "app/SourceText.h"
#include "app/UiLanguage.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

// A message joined from a sentence and what fills it reads as one whole sentence in every
// language, its filler in the place that language's table puts it: a path or outside words as
// given, a reason that is a source text of its own in the same language as the sentence.
TEST(SourceText, AJoinedMessageReadsWholeInEachLanguage)
{
    // The zh column serves twice: as the text shown in Chinese and as the source form expected in
    // every language.
    struct Row {
        const char* name;
        SourceText text;
        const char* zh;
        const char* en;
        const char* ja;
        const char* ar;
    };
    const QString path = QStringLiteral("/p/Media/a_vocals.wav");
    // The same words behave differently by how they are passed: 素材文件不存在 as a SourceText becomes
    // "The media file does not exist", but through filled() it stays Chinese inside the English
    // sentence.
    const Row rows[] = {
        {"a kept result names its file", SourceText::filled(QStringLiteral("分离结果已保存至：%1"), {path}),
            "分离结果已保存至：/p/Media/a_vocals.wav", "Separation result saved to: /p/Media/a_vocals.wav",
            "分離結果の保存先：/p/Media/a_vocals.wav", "حُفظت نتيجة الفصل في: /p/Media/a_vocals.wav"},
        {"a failure's reason is worded with it",
            SourceText(QStringLiteral("替换音轨失败：%1"), {SourceText(QStringLiteral("素材文件不存在"))}),
            "替换音轨失败：素材文件不存在", "Replacing the audio track failed: The media file does not exist",
            "音声トラックの置き換えに失敗しました：素材ファイルが存在しません",
            "تعذّر استبدال المسار الصوتي: ملف الوسائط غير موجود"},
        {"a silent child's exit code inside the reason",
            SourceText(QStringLiteral("替换音轨失败：%1"),
                {SourceText::filled(QStringLiteral("处理失败（退出码 %1）"), {QStringLiteral("3")})}),
            "替换音轨失败：处理失败（退出码 3）", "Replacing the audio track failed: Processing failed (exit code 3)",
            "音声トラックの置き換えに失敗しました：処理に失敗しました（終了コード 3）",
            "تعذّر استبدال المسار الصوتي: فشلت المعالجة (رمز الخروج 3)"},
        {"a job named by its stem", SourceText(QStringLiteral("提取声部 · %1"), {SourceText(QStringLiteral("鼓"))}),
            "提取声部 · 鼓", "Extract part · Drums", "パートを抽出 · ドラム", "استخراج جزء · الطبول"},
        {"a tool's outcome after its name", SourceText::filled(QStringLiteral("%1: 指令已执行"), {"tesk_command"}),
            "tesk_command: 指令已执行", "tesk_command: Command carried out", "tesk_command：指示を実行しました",
            "tesk_command: نُفّذ الأمر"},
        {"outside words are never looked up, even when a table holds them",
            SourceText::filled(QStringLiteral("替换音轨失败：%1"), {QStringLiteral("素材文件不存在")}),
            "替换音轨失败：素材文件不存在", "Replacing the audio track failed: 素材文件不存在",
            "音声トラックの置き換えに失敗しました：素材文件不存在", "تعذّر استبدال المسار الصوتي: 素材文件不存在"},
    };
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    for (const Row& row : rows) {
        // The row before ended in Arabic, so each row has to start from Chinese again.
        language->setLanguage(QStringLiteral("zh"));
        EXPECT_EQ(row.text.source(), QString::fromUtf8(row.zh)) << row.name;
        EXPECT_EQ(row.text.shown(), QString::fromUtf8(row.zh)) << row.name;
        for (const auto& [code, expected] :
            {std::pair{"en", row.en}, std::pair{"ja", row.ja}, std::pair{"ar", row.ar}}) {
            language->setLanguage(QString::fromLatin1(code));
            // The comparison is with the language before the latest switch: Chinese to English,
            // English to Japanese, Japanese to Arabic. A new row therefore needs wordings that
            // differ between neighbouring columns.
            EXPECT_TRUE(row.text.readsDifferently(*language)) << row.name << " in " << code;
            EXPECT_EQ(row.text.shown(), QString::fromUtf8(expected)) << row.name << " in " << code;
            EXPECT_EQ(row.text.source(), QString::fromUtf8(row.zh)) << row.name << ": the source form stays";
        }
    }
    EXPECT_FALSE(SourceText::verbatim(QStringLiteral("素材文件不存在")).readsDifferently(*language))
        << "words shown as given read the same in every language";
    // The sentence is nothing but a placeholder and its filler is taken as given, so no part is
    // left to translate.
    EXPECT_FALSE(
        SourceText::filled(QStringLiteral("%1"), {QStringLiteral("素材文件不存在")}).readsDifferently(*language));
    language->setLanguage(QStringLiteral("zh"));
}

// A text kept in a map for QML or a file: a plain source text is the string itself, a text
// with fillers comes back whole.
TEST(SourceText, AKeptTextComesBackWhole)
{
    const SourceText plain(QStringLiteral("素材文件不存在"));
    EXPECT_EQ(plain.toVariant().typeId(), QMetaType::QString);
    EXPECT_EQ(SourceText::fromVariant(plain.toVariant()), plain);
    // A bare string is read as a plain source text, so a map that holds only strings can be read
    // the same way.
    EXPECT_EQ(SourceText::fromVariant(QVariant(QStringLiteral("素材文件不存在"))), plain);

    // Two levels deep, so the round trip has to keep the exit code inside the reason as well as
    // the reason itself.
    const SourceText joined(QStringLiteral("替换音轨失败：%1"),
        {SourceText::filled(QStringLiteral("处理失败（退出码 %1）"), {QStringLiteral("3")})});
    EXPECT_EQ(SourceText::fromVariant(joined.toVariant()), joined);
    // Both sides read the same in Chinese, yet they are unequal: equality compares the sentence
    // and its fillers, not the joined result.
    EXPECT_NE(SourceText::fromVariant(joined.toVariant()), SourceText(joined.source()))
        << "the filled source text would lose its fillers";
    // Since a bare string comes back as a plain text, a verbatim one must be stored in another
    // form, or it would be translated after loading.
    const SourceText verbatim = SourceText::verbatim(QStringLiteral("素材文件不存在"));
    EXPECT_EQ(SourceText::fromVariant(verbatim.toVariant()), verbatim);
    EXPECT_NE(verbatim, plain);
    // values() gives each filler in its source form, with its own placeholders already filled.
    EXPECT_EQ(joined.values(), QStringList{QStringLiteral("处理失败（退出码 3）")});
}

} // namespace
