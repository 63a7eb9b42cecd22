/*
 * Compares the sizes a ProjectFileSize ledger reports with the length of the compact JSON the
 * writer really makes. The first test carries one ledger through a chain of edits and asks for
 * exact sizes. The second imitates a drag, where a step is accepted on an upper bound derived from
 * the step before, and then probes a copy of the ledger at the exact cap. The third tries the cap
 * with content that is hard to estimate, on a ledger that already knows the project and on a new
 * one. In the first two tests the rows build on each other, so their order matters.
 */
#include "model/ProjectFileSize.h"
#include "ProjectFileTestSupport.h"

#include <QJsonArray>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>

namespace tesk {
namespace {

using projectfiletest::compact;
using projectfiletest::fixtureJson;

// Uses EXPECT because a fatal ASSERT needs a function that returns void. After a failed read the
// test therefore goes on with whatever project came back.
Project fixture()
{
    Project project;
    QString error;
    EXPECT_TRUE(readProjectJson(fixtureJson(QStringLiteral("cues.tesk")), QDir(QStringLiteral("/p")), project, &error))
        << error.toStdString();
    return project;
}

// Each text gets a new id and lasts 500 ms. The row that adds fifty places them 600 ms apart from
// 10000 on, at 10000, 10600 and so forth, which leaves gaps of 100 ms.
TextClip textAt(qint64 start, const QString& text)
{
    TextClip clip;
    clip.id = newId();
    clip.text = text;
    clip.startMs = start;
    clip.durationMs = 500;
    clip.subtitle = QJsonObject{{QStringLiteral("imported"), true}, {QStringLiteral("format"), QStringLiteral("srt")}};
    return clip;
}

// Each edit builds on the ones before it, as the editor's commits do; after each the ledger
// gives the length of the file the writer makes.
TEST(ProjectFileSize, FollowsTheWrittenFileEditByEdit)
{
    // The folder is passed by reference as well, because stored paths are relative to it: changing
    // it alone alters the file's length.
    const struct {
        const char* name;
        std::function<void(Project&, QDir&)> edit;
    } rows[] = {
        {"the project as read", [](Project&, QDir&) {}},
        {"a longer text with quotes, a line break and wide characters",
            [](Project& p, QDir&) { p.texts[0].text = QStringLiteral("\"引号\"\n第二行 𝄞 \\ end"); }},
        {"fifty texts added",
            [](Project& p, QDir&) {
                for (int i = 0; i < 50; ++i)
                    p.texts.append(textAt(10000 + i * 600, QStringLiteral("第 %1 条").arg(i)));
            }},
        {"the first text removed", [](Project& p, QDir&) { p.texts.removeFirst(); }},
        {"a text's style document grown",
            [](Project& p, QDir&) { p.texts[3].transform.visual.insert(QStringLiteral("textFontSize"), 72.5); }},
        {"a main clip moved", [](Project& p, QDir&) { p.clips[0].startMs += 1234; }},
        {"the main track on a lane of two digits",
            [](Project& p, QDir&) {
                // Lane 12 needs at least 13 lanes. The row makes lane numbers one digit longer in
                // the clip and in the project's own field.
                p.videoLaneCount = 13;
                p.clips[0].lane = 12;
                p.primaryVideoLane = 12;
            }},
        {"the project made sequential", [](Project& p, QDir&) { p.positioned = false; }},
        {"a main clip lengthened while sequential", [](Project& p, QDir&) { p.clips[0].outMs += 5000; }},
        {"another timeline kept", [](Project& p, QDir&) { p.otherTimelines.append(p.captureTimeline()); }},
        {"that timeline renamed",
            [](Project& p, QDir&) {
                p.otherTimelines[0].insert(QStringLiteral("timelineName"), QStringLiteral("第二条时间线"));
            }},
        {"an asset moved deeper into the folder",
            [](Project& p, QDir&) { p.assets[0].path = QStringLiteral("/p/Media/sub/deeper/clip.mp4"); }},
        {"a music clip's volume", [](Project& p, QDir&) { p.music[0].volume = 0.25; }},
        {"the library",
            [](Project& p, QDir&) {
                p.library.insert(QStringLiteral("subtitleOptions"), QJsonObject{{QStringLiteral("highlight"), true}});
            }},
        {"the main video track locked", [](Project& p, QDir&) { p.videoTrack.locked = true; }},
        {"a video lane's state", [](Project& p, QDir&) { p.videoLaneStates[1].muted = true; }},
        {"a track order stored",
            [](Project& p, QDir&) {
                p.trackOrder = {TrackRef{false, 0}};
            }},
        {"the project saved into another folder",
            [](Project&, QDir& folder) { folder = QDir(QStringLiteral("/elsewhere/q")); }},
        {"everything emptied",
            [](Project& p, QDir&) {
                p.texts.clear();
                p.clips.clear();
                p.music.clear();
                p.otherTimelines.clear();
            }},
    };
    Project project = fixture();
    QDir folder(QStringLiteral("/p"));
    // One ledger serves all rows, so a size left over from an earlier edit would show up as a
    // wrong total in a later one.
    ProjectFileSize size;
    for (const auto& row : rows) {
        // Copied before the edit so that the ledger can be asked for the new state, the old one
        // and the new one again. A ledger that merely added up changes in one direction would fail
        // on the way back.
        const Project before = project;
        row.edit(project, folder);
        EXPECT_EQ(size.bytes(project, folder), compact(projectJson(project, folder)).size()) << row.name;
        // The refusal measures the current project after the candidate: the ledger serves both.
        EXPECT_EQ(size.bytes(before, folder), compact(projectJson(before, folder)).size()) << row.name;
        EXPECT_EQ(size.bytes(project, folder), compact(projectJson(project, folder)).size()) << row.name;
    }
}

// Over a drag each step's bound follows the bound of the step before by what the step changed:
// it must still hold the file, to the byte at the cap, whatever the step did to a record.
TEST(ProjectFileSize, ABoundFollowedStepByStepStillHoldsTheFile)
{
    const QString longText(100000, QLatin1Char('x'));
    const auto node = [](double time) {
        return QJsonObject{
            {QStringLiteral("time"), time}, {QStringLiteral("left"), 1.0}, {QStringLiteral("right"), 1.0}};
    };
    // Qt's JSON values are handed out as copies, so the node list is taken out, edited and stored
    // again; editing the copy alone would leave the clip unchanged.
    const auto editNodes = [](Project& p, const std::function<void(QJsonArray&)>& edit) {
        QJsonArray nodes = p.clips[0].timing.value(QStringLiteral("nodes")).toArray();
        edit(nodes);
        p.clips[0].timing.insert(QStringLiteral("nodes"), nodes);
    };
    const struct {
        const char* name;
        std::function<void(Project&)> edit;
    } rows[] = {
        {"a curve of 512 nodes",
            [&](Project& p) {
                QJsonArray nodes;
                // Dividing by 511 makes the 512 times run from 0 to 1 with both ends included.
                for (int i = 0; i < 512; ++i)
                    nodes.append(node(i / 511.0));
                p.clips[0].timing.insert(QStringLiteral("nodes"), nodes);
            }},
        {"one node moved",
            [&](Project& p) { editNodes(p, [&](QJsonArray& n) { n.replace(200, node(-1.2345678901234567e-300)); }); }},
        {"a node's number made a long text",
            [&](Project& p) {
                editNodes(p, [&](QJsonArray& n) {
                    QJsonObject changed = n.at(201).toObject();
                    changed.insert(QStringLiteral("left"), longText);
                    n.replace(201, changed);
                });
            }},
        {"that text made twice as long, with a quote, a line break and wide characters",
            [&](Project& p) {
                editNodes(p, [&](QJsonArray& n) {
                    QJsonObject changed = n.at(201).toObject();
                    // The written text grows from 100000 to 200010 bytes: 200000 letters, two
                    // bytes each for the escaped quote and line break, and three for each of the
                    // two Chinese characters.
                    changed.insert(QStringLiteral("left"), longText + longText + QStringLiteral("\"\n中文"));
                    n.replace(201, changed);
                });
            }},
        {"a key of a long text added to a node",
            [&](Project& p) {
                editNodes(p, [&](QJsonArray& n) {
                    QJsonObject changed = n.at(202).toObject();
                    changed.insert(QStringLiteral("note"), longText);
                    n.replace(202, changed);
                });
            }},
        {"a key of a node renamed to a long one",
            [&](Project& p) {
                editNodes(p, [&](QJsonArray& n) {
                    QJsonObject changed = n.at(203).toObject();
                    changed.remove(QStringLiteral("right"));
                    // Here the length sits in the key, so a bound that looked at values alone
                    // would come out too low.
                    changed.insert(longText, 2.0);
                    n.replace(203, changed);
                });
            }},
        {"a node made a long text",
            [&](Project& p) { editNodes(p, [&](QJsonArray& n) { n.replace(204, longText); }); }},
        {"a node made an array of long texts",
            [&](Project& p) { editNodes(p, [&](QJsonArray& n) {
                                  n.replace(205, QJsonArray{longText, longText});
                              }); }},
        {"the curve one node longer", [&](Project& p) { editNodes(p, [&](QJsonArray& n) { n.append(longText); }); }},
        {"a later clip moved", [](Project& p) { p.clips[1].startMs += 100000; }},
        {"a later clip moved and grown",
            [&](Project& p) {
                p.clips[1].startMs += 7;
                p.clips[1].audioSettings.insert(QStringLiteral("note"), longText);
            }},
        {"the long texts taken out again",
            [&](Project& p) {
                // Undoes the long texts: nodes 201 to 205 become plain again and the appended node
                // goes. Node 200 and the second clip's start keep their changes.
                p.clips[1].audioSettings.remove(QStringLiteral("note"));
                editNodes(p, [&](QJsonArray& n) {
                    for (int i = 201; i <= 205; ++i)
                        n.replace(i, node(i / 511.0));
                    n.removeLast();
                });
            }},
    };
    Project project = fixture();
    // The rows address clips 0 and 1 by index, so the fixture must bring exactly one clip, to
    // which a second is added. That one starts where the first ends and gets its own id.
    ASSERT_EQ(project.clips.size(), 1);
    ASSERT_TRUE(project.positioned);
    Clip later = project.clips[0];
    later.id = newId();
    later.startMs = project.clips[0].startMs + project.clips[0].length();
    project.clips.append(later);
    const QDir folder(QStringLiteral("/p"));
    ProjectFileSize drag;
    for (const auto& row : rows) {
        row.edit(project);
        // Within a cap far away the step is decided by its bound alone, as a drag's steps are.
        ASSERT_TRUE(drag.fitsWithin(project, folder, std::numeric_limits<qint64>::max() / 2)) << row.name;
        const qint64 exact = compact(projectJson(project, folder)).size();
        // The tight caps are tried on a copy. Whatever the copy works out to answer them does not
        // get back to drag, whose next step has to go on from its own bound.
        ProjectFileSize probe = drag;
        // The cap is inclusive: a file of exactly that many bytes fits, and one byte less refuses
        // it.
        EXPECT_FALSE(probe.fitsWithin(project, folder, exact - 1)) << row.name;
        EXPECT_TRUE(probe.fitsWithin(project, folder, exact)) << row.name;
    }
}

// The cap check counts a record it has not measured by a bound of its text: each row's project
// must fit a cap of its exact length and not one byte less, whether the ledger has measured the
// project before the edit or has just been made.
TEST(ProjectFileSize, TheCapHoldsToTheByteWhateverTheRecordsHold)
{
    // Numbers chosen for their written length: -DBL_MIN takes 24 characters as
    // -2.2250738585072014e-308, and the smallest qint64 takes 20. NaN and infinity have no JSON
    // form, and Qt writes them as null.
    const QJsonArray widestNumbers{-DBL_MIN, -DBL_MAX, -DBL_TRUE_MIN, -1.2345678901234567e-300, -0.00012345678901234567,
        -12345678901234567.0, -1e16, 1e22, 0.1, 0.0, -0.0, qint64(std::numeric_limits<qint64>::min()),
        qint64(std::numeric_limits<qint64>::max()), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()};
    QJsonArray nodes;
    // Most of these values need many digits. Node 0 has -1/3 on the left and, on the right, the
    // next double above 1, which is 1.0000000000000002.
    for (int i = 0; i < 512; ++i)
        nodes.append(QJsonObject{{QStringLiteral("time"), i / 511.0}, {QStringLiteral("left"), -1.0 / (i + 3)},
            {QStringLiteral("right"), std::nextafter(1.0 + i, 2e9)}});
    QJsonArray kinds{QJsonValue(), QJsonValue(QJsonValue::Undefined), true, false, QJsonArray{}, QJsonObject{}};
    // Escaping lengthens such text unevenly: a line break becomes two bytes, while U+0001 becomes
    // six.
    const QString controls = QString::fromUtf16(u"\u0001\u0008\u000c\n\r\t\u001f\u007f");
    // The x keeps the two halves from forming a pair, and a half on its own has no UTF-8 form.
    const QString loneSurrogates = QString(QChar(0xd834)) + QStringLiteral("x") + QChar(0xdd1e);

    const struct {
        const char* name;
        std::function<void(Project&)> edit;
    } rows[] = {
        {"a clip's curve of numbers at their widest",
            [&](Project& p) { p.clips[0].timing.insert(QStringLiteral("nodes"), widestNumbers); }},
        {"a clip's curve of 512 nodes", [&](Project& p) { p.clips[0].timing.insert(QStringLiteral("nodes"), nodes); }},
        {"nulls, booleans and empty containers",
            [&](Project& p) { p.clips[0].audioSettings.insert(QStringLiteral("kinds"), kinds); }},
        {"a text of control characters, quotes and backslashes",
            [&](Project& p) { p.texts[0].text = controls + QStringLiteral("\"\\/\"\\"); }},
        {"a text of CJK, accents and a pair of surrogates",
            [](Project& p) { p.texts[0].text = QStringLiteral("中文字幕 é ü 𝄞 한국어"); }},
        {"a text of lone surrogates", [&](Project& p) { p.texts[0].text = loneSurrogates; }},
        {"a key that must be escaped",
            [&](Project& p) { p.clips[0].codeAnimation.insert(controls + QStringLiteral("键\""), 1); }},
        {"an asset path of wide characters",
            [](Project& p) { p.assets[0].path = QStringLiteral("/p/素材/\"引号\"/clip.mp4"); }},
        {"a music clip's odd volume", [](Project& p) { p.music[0].volume = 1.0 / 3.0; }},
        {"a text's style document",
            [&](Project& p) { p.texts[1].transform.visual.insert(QStringLiteral("textFontSize"), widestNumbers); }},
    };
    const QDir folder(QStringLiteral("/p"));
    // Measures the untouched fixture at the start of each row, so after the edit it holds sizes
    // for the unchanged records and an outdated one for the edited record.
    ProjectFileSize seasoned;
    for (const auto& row : rows) {
        Project project = fixture();
        ASSERT_GE(project.texts.size(), 2);
        seasoned.bytes(project, folder);
        row.edit(project);
        const qint64 exact = compact(projectJson(project, folder)).size();
        ProjectFileSize fresh;
        // The order of calls matters. The first two checks run before the edited project has been
        // measured, so an estimate above the true size must not refuse the exact cap. After
        // bytes() the refusal is asked for once more, now with measured sizes, and must come out
        // the same.
        for (ProjectFileSize* size : {&seasoned, &fresh}) {
            const char* which = size == &fresh ? "fresh" : "seasoned";
            EXPECT_FALSE(size->fitsWithin(project, folder, exact - 1)) << row.name << ", " << which;
            EXPECT_TRUE(size->fitsWithin(project, folder, exact)) << row.name << ", " << which;
            EXPECT_EQ(size->bytes(project, folder), exact) << row.name << ", " << which;
            EXPECT_FALSE(size->fitsWithin(project, folder, exact - 1)) << row.name << ", " << which;
        }
    }
}

} // namespace
} // namespace tesk
