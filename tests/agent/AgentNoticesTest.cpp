/*
 * Checks how the program's own chat lines are stored and reworded when the interface language
 * changes. One conversation is built while the language is Chinese, and a copy of it goes through
 * JSON as a saved session would. Both lists are then passed to agentnotices::shown under other
 * languages. The language belongs to one shared UiLanguage instance, so the test sets it before
 * each reading.
 */
#include "agent/AgentNotices.h"
#include "app/UiLanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QVariantMap line(const char* role, const QString& text)
{
    return {{QStringLiteral("role"), QString::fromLatin1(role)}, {QStringLiteral("text"), text}};
}

QVariantMap notice(const char* role, const SourceText& text)
{
    QVariantMap message{{QStringLiteral("role"), QString::fromLatin1(role)}};
    agentnotices::word(message, text);
    return message;
}

QString textAt(const QVariantList& messages, qsizetype i)
{
    return messages.at(i).toMap().value(QStringLiteral("text")).toString();
}

// The lines the program adds keep their words in source form, through a saved session too; the
// user's and the model's words, and words a tool or service sent, are never looked up, even
// where a table holds them.
TEST(AgentNotices, TheProgramsLinesReadInTheLanguageOfTheMoment)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    language->setLanguage(QStringLiteral("zh"));
    // The expectations go by position: 0 and 1 are plain lines, 2 is a template with one argument,
    // 3 is verbatim text and 4 is a plain source text.
    const QVariantList conversation{line("user", QStringLiteral("鼓")),
        line("assistant", QStringLiteral("素材文件不存在")),
        notice("command", SourceText::filled(QStringLiteral("%1: 指令已执行"), {QStringLiteral("tesk_command")})),
        notice("error", SourceText::verbatim(QStringLiteral("处理失败（退出码 3）"))),
        notice("notice", QStringLiteral("无法读取模型列表，将使用 Codex 默认模型"))};
    EXPECT_EQ(textAt(conversation, 2), QStringLiteral("tesk_command: 指令已执行")) << "the saved text is whole";
    EXPECT_EQ(agentnotices::shown(conversation), conversation);

    // What a saved session gives back is read the same way.
    const QVariantList saved = QJsonDocument(QJsonArray::fromVariantList(conversation)).array().toVariantList();
    language->setLanguage(QStringLiteral("en"));
    // Rows 0 and 1 carry plain text, so the first row that reads differently in English is the
    // command at 2.
    EXPECT_EQ(agentnotices::firstReworded(saved, *language), 2);
    for (const QVariantList& messages : {conversation, saved}) {
        const QVariantList shown = agentnotices::shown(messages);
        ASSERT_EQ(shown.size(), messages.size());
        EXPECT_EQ(textAt(shown, 0), QStringLiteral("鼓"));
        EXPECT_EQ(textAt(shown, 1), QStringLiteral("素材文件不存在"));
        EXPECT_EQ(textAt(shown, 2), QStringLiteral("tesk_command: Command carried out"));
        EXPECT_EQ(textAt(shown, 3), QStringLiteral("处理失败（退出码 3）"));
        EXPECT_EQ(
            textAt(shown, 4), QStringLiteral("The model list cannot be read; the Codex default model will be used"));
    }
    language->setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(textAt(agentnotices::shown(saved), 2), QStringLiteral("tesk_command：指示を実行しました"));
    // With the template rows left out nothing can be reworded, and the answer is the list size, 3,
    // as an end position rather than -1.
    const QVariantList userOnly{conversation.at(0), conversation.at(1), conversation.at(3)};
    EXPECT_EQ(agentnotices::firstReworded(userOnly, *language), userOnly.size()) << "nothing of the program's";
    // The instance outlives this test, so the language goes back to the one the test began with.
    language->setLanguage(QStringLiteral("zh"));
}

} // namespace
