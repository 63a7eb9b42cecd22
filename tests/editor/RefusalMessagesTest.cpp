#include "EditorTestSupport.h"
#include "TimelineBuilder.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tesk {
namespace {

QStringList errorsOf(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts << call.at(0).toString();
    return texts;
}

// Subtitles that would take the project past its number of text clips are refused as a whole,
// with a sentence that says why, and the project keeps what it had.
TEST(RefusalMessages, SubtitlesPastTheProjectsTextLimitSayWhy)
{
    Timeline timeline;
    for (int i = 0; i < 4090; ++i)
        timeline.text(QStringLiteral("t%1").arg(i), 0, qint64(i) * 100, 100);
    OpenedEditor f(timeline.project);
    QByteArray srt;
    for (int i = 0; i < 10; ++i)
        srt += QByteArray::number(i + 1) + "\n00:10:0" + QByteArray::number(i) + ",000 --> 00:10:0"
            + QByteArray::number(i) + ",500\ncue\n\n";
    const QString path = f.folder.filePath(QStringLiteral("many.srt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(srt);
    file.close();
    QSignalSpy errors(f.editor.get(), &EditorController::error);
    EXPECT_FALSE(f->importSubtitles(QUrl::fromLocalFile(path)));
    EXPECT_EQ(errorsOf(errors), QStringList{QStringLiteral("工程的文字片段将超过 4096 个，无法导入这些字幕")});
    EXPECT_EQ(f.current().texts.size(), 4090);
}

// The library holds a bounded number of folders: the one past it is refused with the number.
TEST(RefusalMessages, TheFolderPastTheLibrarysLimitSaysHowManyThereMayBe)
{
    OpenedEditor f(Timeline().clip(QStringLiteral("a"), 0, 0, 1000).project);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(f->libraryAction(QStringLiteral("folder"), {}, QStringLiteral("夹%1").arg(i), {})) << i;
    QSignalSpy errors(f.editor.get(), &EditorController::error);
    EXPECT_FALSE(f->libraryAction(QStringLiteral("folder"), {}, QStringLiteral("再一个"), {}));
    EXPECT_EQ(errorsOf(errors), QStringList{QStringLiteral("素材库最多可以建立 128 个文件夹。")});
}

} // namespace
} // namespace tesk
