/*
 * Imports small subtitle files into an opened editor and checks the lanes the cues land on, the
 * undo steps, the error messages and that a refused import leaves the project as it was.
 * SubtitleEditor supplies the common path: write() puts bytes into the fixture's folder, import()
 * hands that path to the editor as a local URL, and cues() reads the result back from the current
 * project. The size, encoding and count limits are each tried with generated files. The last test
 * covers the subtitle options, which are stored with the project and undone like other edits.
 */
#include "editor/Text/SubtitleImport.h"
#include "../model/RenderingTestSupport.h"
#include "EditorTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tesk {
namespace {

using renderingtest::textOn;

// The cues overlap from 1.5 s to 2 s, so they can't share a lane. Several expectations below
// depend on that.
const QByteArray kTwoCues = "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n2\n00:00:01,500 --> 00:00:03,000\nsecond\n";

struct SubtitleEditor : OpenedEditor {
    explicit SubtitleEditor(const Project& project = projectWithClips(1))
        : OpenedEditor(project)
    {
    }
    // The failed-open check is non-fatal because a fatal gtest assertion can't be used in a
    // function that returns a value. The file closes as it leaves scope, so its bytes are written
    // before the caller imports it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    bool import(const QString& path) { return editor->importSubtitles(QUrl::fromLocalFile(path)); }
    // The lane and text of every imported cue, in project order.
    std::vector<std::pair<int, QString>> cues() const
    {
        std::vector<std::pair<int, QString>> found;
        for (const TextClip& clip : current().texts) {
            // Filtering on the import mark leaves out clips the project began with, such as the
            // title and the shape in the lane test.
            if (clip.subtitle.value(QStringLiteral("imported")).toBool())
                found.emplace_back(clip.lane, clip.text);
        }
        return found;
    }
};

using Lanes = std::vector<std::pair<int, QString>>;

TEST(SubtitleImport, CuesTakeTheFirstFreeLaneAndOneUndoRemovesThemAll)
{
    SubtitleEditor editor;
    const QString path = editor.write(QStringLiteral("talk.srt"), kTwoCues);
    SignalRecorder recorder(editor.editor.get());
    ASSERT_TRUE(editor.import(path));
    EXPECT_EQ(editor.cues(), (Lanes{{0, "first"}, {1, "second"}})) << "overlapping cues spill onto the next lane";
    EXPECT_EQ(editor.current().textTracks.size(), 2);
    EXPECT_EQ(recorder.count("error"), 0);
    EXPECT_GE(recorder.count("changed"), 1);

    // Importing the same file again isn't treated as a duplicate. The new "first" meets an
    // overlapping cue on lanes 0 and 1 and takes lane 2; the new "second" meets that one too and
    // takes lane 3.
    ASSERT_TRUE(editor.import(path));
    EXPECT_EQ(editor.cues(), (Lanes{{0, "first"}, {1, "second"}, {2, "first"}, {3, "second"}}))
        << "each copy overlaps its twin and the cues before it";
    // One step per import, not per cue: two imports of two cues give 2, and each undo takes away a
    // pair.
    EXPECT_EQ(editor.undoDepth(), 2);
    editor->undo();
    EXPECT_EQ(editor.cues().size(), 2u);
    editor->undo();
    EXPECT_TRUE(editor.cues().empty());
}

TEST(SubtitleImport, GraphicsAndLockedLanesAreSkipped)
{
    // The clips in all three projects lie well after the cues, which end at 3 s. A cue pushed off
    // lane 0 is therefore pushed by the graphic or the lock, not by a clash in time.
    Project graphic = projectWithClips(1);
    TextClip shape = textOn(QStringLiteral("shape"), 0, 8000, 1000);
    shape.subtitle.insert(QStringLiteral("graphic"), QJsonObject{{QStringLiteral("kind"), "circle"}});
    graphic.texts = {shape};
    graphic.textTracks = {TrackState{}};
    Project locked = projectWithClips(1);
    locked.texts = {textOn(QStringLiteral("far"), 0, 8000, 1000)};
    locked.textTracks = {TrackState{}};
    locked.textTracks[0].locked = true;
    Project title = projectWithClips(1);
    title.texts = {textOn(QStringLiteral("title"), 0, 5000, 1000)};
    title.textTracks = {TrackState{}};

    const struct {
        const char* name;
        Project project;
        Lanes cues;
    } rows[] = {
        {"a graphic keeps its lane to itself, whatever its time", graphic, {{1, "first"}, {2, "second"}}},
        {"a locked lane is skipped, free time or not", locked, {{1, "first"}, {2, "second"}}},
        {"a title only blocks the time it covers", title, {{0, "first"}, {1, "second"}}},
    };
    for (const auto& row : rows) {
        SubtitleEditor editor(row.project);
        ASSERT_TRUE(editor.import(editor.write(QStringLiteral("talk.srt"), kTwoCues))) << row.name;
        EXPECT_EQ(editor.cues(), row.cues) << row.name;
    }
}

TEST(SubtitleImport, RefusalsChangeNothingAndSayWhy)
{
    SubtitleEditor editor;
    // The offset still fits a signed 64-bit integer, whose maximum is about 9.22e18, so it tests
    // the bound on cue times rather than the reading of the number.
    const QString huge = editor.write(QStringLiteral("huge.lrc"), "[offset:9000000000000000000]\n[00:01.00]late\n");
    const QString bad = editor.write(QStringLiteral("bad.srt"), "00:61:00,000 --> 00:62:00,000\nbad\n");
    const QString pipe = editor.folder.filePath(QStringLiteral("pipe.srt"));
    // Opening a named pipe for reading normally waits for a writer, and none comes here, so an
    // import that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Project before = editor.current();
    SignalRecorder recorder(editor.editor.get());

    EXPECT_FALSE(editor->importSubtitles(QUrl(QStringLiteral("https://example.invalid/a.srt"))));
    EXPECT_FALSE(editor.import(huge)) << "a cue beyond the project's time bound";
    // Both refusals above are silent: they return false without an error signal. This has to be
    // checked before the rows below, which each raise one.
    EXPECT_EQ(recorder.count("error"), 0);

    const QString tooManyCues = editor.write(QStringLiteral("many.lrc"), [] {
        QByteArray lines;
        // The inclusive bound writes one line more than the limit. The last one, i = 4096, is
        // stamped 68:16.00, so minutes run past 59 here.
        for (int i = 0; i <= kMaxSubtitleCues; ++i)
            lines += "[" + QByteArray::number(i / 60).rightJustified(2, '0') + ":"
                + QByteArray::number(i % 60).rightJustified(2, '0') + ".00]line\n";
        return lines;
    }());
    // In the encoding row, 0xE9 followed by a space is not valid UTF-8, and 0x8D has no character
    // in Windows-1252, so neither reading works.
    const struct {
        const char* name;
        QString path;
        QString message;
    } rows[] = {
        {"a named pipe, refused without blocking", pipe,
            QStringLiteral("无法读取字幕文件，请选择一个 SRT、LRC 或 ASS 文件")},
        {"a missing file", editor.folder.filePath(QStringLiteral("missing.srt")),
            QStringLiteral("无法读取字幕文件，请选择一个 SRT、LRC 或 ASS 文件")},
        {"a byte no encoding of these reads",
            editor.write(QStringLiteral("latin.srt"), "1\n00:00:01,000 --> 00:00:02,000\ncaf\xE9 \x8D\n"),
            QStringLiteral("字幕文件的文字编码无法识别，请另存为 UTF-8 后重试")},
        {"more cues than a document may hold", tooManyCues, QStringLiteral("字幕条目超过 4096 条，无法导入")},
        {"a bad time", bad, QStringLiteral("字幕格式或时间信息无效，请检查 SRT、LRC 或 ASS 文件")},
    };
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    for (const auto& row : rows) {
        // Cleared for each row, so the count of 1 below means exactly one message for this file.
        errors.clear();
        EXPECT_FALSE(editor.import(row.path)) << row.name;
        ASSERT_EQ(errors.size(), 1) << row.name;
        EXPECT_EQ(errors.first().first().toString(), row.message) << row.name;
        EXPECT_TRUE(editor.current() == before) << row.name;
    }

    // With the editor closed, even the file that imports without trouble in the other tests is
    // refused.
    editor->closeEditor();
    EXPECT_FALSE(editor.import(editor.write(QStringLiteral("talk.srt"), kTwoCues)));
}

TEST(SubtitleImport, TheFileMayHoldEightMebibytesAndNoMore)
{
    SubtitleEditor editor;
    QByteArray bytes = kTwoCues + "\n";
    // Pads with blank lines, which add no cues, up to exactly 8 * 1024 * 1024 = 8388608 bytes. The
    // second file is a single byte longer, so the two imports stand on either side of the limit.
    bytes.append(QByteArray(kSubtitleFileCap - bytes.size(), '\n'));
    ASSERT_EQ(bytes.size(), 8388608);
    EXPECT_TRUE(editor.import(editor.write(QStringLiteral("full.srt"), bytes)));
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor.import(editor.write(QStringLiteral("over.srt"), bytes + "\n")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("字幕文件超过 8 MB，无法导入"));
    // The two cues are those of the first import; the refused file added none.
    EXPECT_EQ(editor.cues().size(), 2u);
}

TEST(SubtitleImport, CuesThatWouldMakeTheProjectUnsavableAreRefusedAndNothingIsCommitted)
{
    SubtitleEditor editor;
    QByteArray bytes;
    // 4096 cues of 1800 characters make 7372800 bytes of text. With at most 37 bytes of numbering,
    // times and line ends per cue the file stays below its own cap, but the other data stored with
    // each clip takes the project past 8 MB.
    const QByteArray text(1800, 'x');
    for (int i = 0; i < kMaxSubtitleCues; ++i) {
        // Each cue has a second to itself and ends after 0.9 s, so none overlap. The hour needs
        // one digit only: the last cue, i = 4095, starts at 01:08:15.
        const QByteArray time = "0" + QByteArray::number(i / 3600) + ":"
            + QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":"
            + QByteArray::number(i % 60).rightJustified(2, '0');
        bytes += QByteArray::number(i + 1) + "\n" + time + ",000 --> " + time + ",900\n" + text + "\n\n";
    }
    ASSERT_LT(bytes.size(), kSubtitleFileCap) << "a file the import reads";
    const Project before = editor.current();
    const int undo = editor.undoDepth();
    QSignalSpy errors(editor.editor.get(), &EditorController::error);
    EXPECT_FALSE(editor.import(editor.write(QStringLiteral("long.srt"), bytes)));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("这项修改会使工程数据超过 8 MB 而无法保存，已取消。"));
    EXPECT_TRUE(editor.current() == before);
    EXPECT_EQ(editor.undoDepth(), undo);
    // Saving still works, which shows that the refused cues did not stay behind in the project.
    EXPECT_TRUE(editor->autoSave());
}

TEST(SubtitleImport, AWindows1252FileKeepsItsAccentsAsWritten)
{
    SubtitleEditor editor;
    QByteArray bytes;
    // 1332 cues, one per second, end at 22:11, so the hour can stay a fixed 00. The text is split
    // into separate literals after \xFC and \xF1 because a hex escape would otherwise swallow the
    // following "be" and "a" as further digits.
    for (int i = 0; i < 1332; ++i) {
        bytes += QByteArray::number(i + 1) + "\n00:" + QByteArray::number(i / 60).rightJustified(2, '0') + ":"
            + QByteArray::number(i % 60).rightJustified(2, '0')
            + ",000 --> 00:" + QByteArray::number(i / 60).rightJustified(2, '0') + ":"
            + QByteArray::number(i % 60).rightJustified(2, '0')
            + ",500\nC\x92\xE9tait l\x92\xE9t\xE9 \xFC"
              "ber Espa\xF1"
              "a\r\n\r\n";
    }
    ASSERT_TRUE(editor.import(editor.write(QStringLiteral("film.srt"), bytes)));
    ASSERT_EQ(editor.cues().size(), 1332u);
    // Checks the last cue, so the decoding has to hold to the end of the file: 0x92 becomes the
    // curly apostrophe, and 0xE9, 0xFC and 0xF1 become é, ü and ñ.
    EXPECT_EQ(editor.cues().back().second, QStringLiteral("C’était l’été über España"));
}

TEST(SubtitleImport, TheSuffixPicksTheReaderAndAUtf16FileReadsLikeItsUtf8Copy)
{
    SubtitleEditor editor;
    QByteArray utf16 = "\xFF\xFE";
    const QString lyrics = QStringLiteral("[00:01.00]歌词\n");
    // utf16() gives the units in the host's byte order, which agrees with the FF FE mark on a
    // little-endian machine. The length is doubled because each unit takes two bytes.
    utf16.append(reinterpret_cast<const char*>(lyrics.utf16()), lyrics.size() * 2);
    ASSERT_TRUE(editor.import(editor.write(QStringLiteral("song.LRC"), utf16)));
    const TextClip cue = editor.current().texts.constLast();
    EXPECT_EQ(cue.text, QStringLiteral("歌词"));
    // No later line ends this one, so it gets a length of three seconds.
    EXPECT_EQ(cue.durationMs, 3000);
    EXPECT_EQ(cue.subtitle.value(QStringLiteral("format")).toString(), QStringLiteral("lrc"));
    EXPECT_FALSE(editor.import(editor.write(QStringLiteral("song.txt"), lyrics.toUtf8())))
        << "any other suffix reads SRT";
}

TEST(SubtitleOptions, ChecksEachKeyAndEveryChangeIsOneUndoStep)
{
    SubtitleEditor editor;
    const QVariantMap defaults = editor->subtitleOptions();
    EXPECT_EQ(defaults.value("sourceLanguage"), QVariant(QStringLiteral("auto")));
    EXPECT_EQ(defaults.value("targetLanguage"), QVariant(QStringLiteral("en")));
    EXPECT_EQ(defaults.value("vocabulary").toStringList(), QStringList());
    // An option that was never set is missing from the map, not false; the undo further down
    // returns to that state.
    EXPECT_FALSE(defaults.contains("translate"));

    QVariantList tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany.append(QStringLiteral("word%1").arg(i));
    // The rows share one editor and must run in this order: the repeated "zh-TW" is refused only
    // because the row before stored it. Setting the source to "auto" is accepted although the
    // default already reads "auto". In the vocabulary row, " Tesk " is trimmed first, which makes
    // the later "Tesk" a repeat, and 80 characters is still short enough.
    const struct {
        const char* name;
        const char* key;
        QVariant value;
        bool accepted;
        QVariant stored;
    } rows[] = {
        {"auto is no target", "targetLanguage", QStringLiteral("auto"), false, QStringLiteral("en")},
        {"codes keep their case", "sourceLanguage", QStringLiteral("EN"), false, QStringLiteral("auto")},
        {"an unknown code", "targetLanguage", QStringLiteral("xx"), false, QStringLiteral("en")},
        {"auto is a source", "sourceLanguage", QStringLiteral("auto"), true, QStringLiteral("auto")},
        {"a traditional Chinese target", "targetLanguage", QStringLiteral("zh-TW"), true, QStringLiteral("zh-TW")},
        {"the same value again changes nothing", "targetLanguage", QStringLiteral("zh-TW"), false,
            QStringLiteral("zh-TW")},
        {"101 words are too many", "vocabulary", tooMany, false, QStringList()},
        {"long, blank and repeated words are dropped", "vocabulary",
            QVariantList{QStringLiteral(" Tesk "), QString(81, u'x'), QStringLiteral("  "), QStringLiteral("Tesk"),
                QString(80, u'y')},
            true, QStringList{QStringLiteral("Tesk"), QString(80, u'y')}},
        {"switches store booleans", "translate", 1, true, true},
        {"an unknown key", "language", QStringLiteral("en"), false, {}},
    };
    int steps = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(editor->setSubtitleOption(QString::fromLatin1(row.key), row.value), row.accepted) << row.name;
        // Four rows are accepted, so the undo depth must be 4 at the end; a refused value may not
        // leave a step.
        steps += row.accepted ? 1 : 0;
        const QVariant now = editor->subtitleOptions().value(QString::fromLatin1(row.key));
        // Word lists are compared as string lists, so the check doesn't depend on the list type
        // the editor returns.
        if (row.stored.typeId() == QMetaType::QStringList)
            EXPECT_EQ(now.toStringList(), row.stored.toStringList()) << row.name;
        else
            EXPECT_EQ(now, row.stored) << row.name;
    }
    const QJsonObject stored = editor.stored().library.value(QStringLiteral("subtitleOptions")).toObject();
    // The number 1 was passed in, but the stored JSON must hold a real boolean.
    EXPECT_EQ(stored.value(QStringLiteral("translate")), QJsonValue(true));
    EXPECT_EQ(stored.value(QStringLiteral("vocabulary")).toArray().size(), 2);
    EXPECT_EQ(editor.undoDepth(), steps);
    // Takes back the last accepted row, the one that set "translate".
    editor->undo();
    EXPECT_FALSE(editor->subtitleOptions().contains("translate"));

    const QStringList codes{
        "auto", "zh", "zh-TW", "en", "ja", "ko", "es", "fr", "de", "pt", "ru", "ar", "hi", "id", "it", "tr", "vi"};
    for (const QString& code : codes) {
        // The return value is left unchecked because "auto" is already stored when the loop
        // starts, and setting an equal value again reports false. Reading the option back shows
        // whether the code was taken.
        editor->setSubtitleOption(QStringLiteral("sourceLanguage"), code);
        EXPECT_EQ(editor->subtitleOptions().value("sourceLanguage"), QVariant(code));
    }
}

} // namespace
} // namespace tesk
