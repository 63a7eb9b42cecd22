/*
 * Checks the validation of two kinds of tracking data. Mask tracking holds x and y sample lists
 * for each shape id, and cut-out tracking holds a base grid and timed grids for each member. The
 * builders produce well-formed data with rising times, and each test then goes to a limit and one
 * step past it. Everything passes through validMatteValue, with the key choosing the rules. Both
 * kinds limit the number of members and also the total of samples or frames over all of them.
 */
#include "model/settings/Matte.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QJsonArray samples(int count, qint64 firstTime = 0, double value = 1)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        // Times rise by 40 per sample, so samples(3) gives 0, 40 and 80. They must rise strictly,
        // or rows meant to test something else would fail on their times. The cast is there
        // because the JSON number is built from a double.
        list.append(QJsonObject{{"time", double(firstTime + i * 40)}, {"value", value}});
    }
    return list;
}

// Both axes are always written, since a member without "y" is invalid. An axis with nothing to say
// is an empty array.
QJsonObject motion(const QJsonArray& x, const QJsonArray& y)
{
    return QJsonObject{{"x", x}, {"y", y}};
}

// A valid grid has exactly nine points. Using the same number for both coordinates is enough, as
// validation looks at the count and the range.
QJsonArray grid(double value = 0)
{
    QJsonArray points;
    for (int i = 0; i < 9; ++i) {
        points.append(QJsonArray{value, value});
    }
    return points;
}

// Each frame carries a complete grid, and the times rise by 40 as in the samples, so long lists
// stay valid in order.
QJsonArray frames(int count, qint64 firstTime = 0)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{"time", double(firstTime + i * 40)}, {"points", grid(0.5)}});
    }
    return list;
}

// The base uses zeros while the frames use 0.5, both well inside the allowed range of -8 to 8.
QJsonObject cutoutMotion(const QJsonArray& frameList)
{
    return QJsonObject{{"base", grid()}, {"frames", frameList}};
}

// The value is a QJsonValue so that rows can also pass an array or a string where an object is
// expected.
struct TrackingCase {
    const char* name;
    QJsonValue value;
    bool valid;
};

TEST(MatteTracking, MaskTrackingValidation)
{
    QJsonObject sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen.insert(QStringLiteral("s%1").arg(i), motion(samples(1), samples(1)));
    }
    QJsonObject seventeen = sixteen;
    // The seventeenth member has empty axes, which are valid, so only the member count can reject
    // the object.
    seventeen.insert("extra", motion(QJsonArray(), QJsonArray()));

    QJsonObject total100000;
    QJsonObject total100001;
    // Two axes of 50000 reach the limit of 100000 exactly.
    total100000.insert("a", motion(samples(50000), samples(50000)));
    total100001.insert("a", motion(samples(50000), samples(50000)));
    // One more sample in a second member tips the total to 100001, which shows that the limit
    // covers all shapes and both axes together, not each list by itself.
    total100001.insert("b", motion(samples(1), QJsonArray()));

    // 9007199254740991 is 2^53 - 1, the end of the range in which a double holds every whole
    // number without collisions. The rejected time further down, 9007199254740994, is even and so
    // still exact as a double, which means it is not rounded on its way in.
    const QJsonArray maxTime{QJsonObject{{"time", 9007199254740991.0}, {"value", 0}}};
    const TrackingCase cases[] = {
        {"empty object", QJsonObject(), true},
        {"empty axes", QJsonObject{{"a", motion(QJsonArray(), QJsonArray())}}, true},
        {"samples on both axes", QJsonObject{{"a", motion(samples(3), samples(2))}}, true},
        {"sixteen shapes", sixteen, true},
        {"seventeen shapes", seventeen, false},
        {"id of 40 characters", QJsonObject{{QString(40, QLatin1Char('a')), motion(samples(1), samples(1))}}, true},
        {"id of 41 characters", QJsonObject{{QString(41, QLatin1Char('a')), motion(samples(1), samples(1))}}, false},
        {"member without y", QJsonObject{{"a", QJsonObject{{"x", samples(2)}}}}, false},
        {"member with y not an array", QJsonObject{{"a", QJsonObject{{"x", samples(2)}, {"y", 0}}}}, false},
        {"member not an object", QJsonObject{{"a", 1}}, false},
        {"equal times",
            QJsonObject{{"a",
                motion(QJsonArray{QJsonObject{{"time", 10}, {"value", 0}}, QJsonObject{{"time", 10}, {"value", 1}}},
                    QJsonArray())}},
            false},
        {"decreasing times",
            QJsonObject{{"a",
                motion(QJsonArray{QJsonObject{{"time", 10}, {"value", 0}}, QJsonObject{{"time", 5}, {"value", 1}}},
                    QJsonArray())}},
            false},
        {"fractional time", QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"time", 12.5}, {"value", 0}}}, {})}},
            false},
        {"negative time", QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"time", -1}, {"value", 0}}}, {})}}, false},
        {"time as string", QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"time", "0"}, {"value", 0}}}, {})}}, false},
        {"missing time", QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"value", 0}}}, {})}}, false},
        {"largest time", QJsonObject{{"a", motion(maxTime, QJsonArray())}}, true},
        {"time beyond 2^53 - 1",
            QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"time", 9007199254740994.0}, {"value", 0}}}, {})}}, false},
        {"value 400", QJsonObject{{"a", motion(samples(1, 0, 400), samples(1, 0, -400))}}, true},
        {"value 400.5", QJsonObject{{"a", motion(samples(1, 0, 400.5), QJsonArray())}}, false},
        {"value as string", QJsonObject{{"a", motion(QJsonArray{QJsonObject{{"time", 0}, {"value", "1"}}}, {})}},
            false},
        {"sample not an object", QJsonObject{{"a", motion(QJsonArray{3}, QJsonArray())}}, false},
        {"samples totalling 100000", total100000, true},
        {"samples totalling 100001", total100001, false},
        {"not an object", QJsonArray(), false},
    };
    for (const TrackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Values from -400 to 400 pass, both edges included, while 400.5 fails.
        EXPECT_EQ(validMatteValue("maskTracking", c.value), c.valid);
    }
}

TEST(MatteTracking, CutoutTrackingValidation)
{
    QJsonObject many;
    // Cut-out tracking allows 128 members, compared with 16 for mask tracking.
    for (int i = 0; i < 128; ++i) {
        many.insert(QStringLiteral("m%1").arg(i), cutoutMotion(frames(1)));
    }
    QJsonObject tooMany = many;
    tooMany.insert("extra", cutoutMotion(frames(1)));

    // The frames are split 60000 and 40000 over two members, so the limit is reached only when
    // they are added up.
    QJsonObject total100000{{"a", cutoutMotion(frames(60000))}, {"b", cutoutMotion(frames(40000))}};
    QJsonObject total100001 = total100000;
    // A single frame in a third member makes 100001, while the member count stays far below its
    // own limit.
    total100001.insert("c", cutoutMotion(frames(1)));

    QJsonArray eightPoints = grid();
    // Dropping one point from a full grid leaves eight good ones, so the count is the only fault.
    eightPoints.removeLast();
    QJsonArray outside = grid();
    // Index 4 is the middle of the nine points, so a check that looked only at the first or last
    // point would miss it.
    outside.replace(4, QJsonArray{8.5, 0});
    QJsonArray edge = grid();
    // Uses the lower and the upper edge in one point, which shows that both -8 and 8 are included.
    edge.replace(4, QJsonArray{-8, 8});

    const TrackingCase cases[] = {
        {"empty object", QJsonObject(), true},
        {"one member", QJsonObject{{"sel", cutoutMotion(frames(3))}}, true},
        {"member with no frames", QJsonObject{{"sel", cutoutMotion(QJsonArray())}}, true},
        {"128 members", many, true},
        {"129 members", tooMany, false},
        {"frames totalling 100000", total100000, true},
        {"frames totalling 100001", total100001, false},
        {"base of 8 points", QJsonObject{{"sel", QJsonObject{{"base", eightPoints}, {"frames", QJsonArray()}}}}, false},
        {"base point outside", QJsonObject{{"sel", QJsonObject{{"base", outside}, {"frames", QJsonArray()}}}}, false},
        {"base point on the edge", QJsonObject{{"sel", QJsonObject{{"base", edge}, {"frames", QJsonArray()}}}}, true},
        {"missing base", QJsonObject{{"sel", QJsonObject{{"frames", QJsonArray()}}}}, false},
        {"frames not an array", QJsonObject{{"sel", QJsonObject{{"base", grid()}, {"frames", QJsonObject()}}}}, false},
        {"equal frame times",
            QJsonObject{{"sel",
                cutoutMotion(QJsonArray{
                    QJsonObject{{"time", 0}, {"points", grid()}}, QJsonObject{{"time", 0}, {"points", grid()}}})}},
            false},
        {"fractional frame time",
            QJsonObject{{"sel", cutoutMotion(QJsonArray{QJsonObject{{"time", 0.5}, {"points", grid()}}})}}, false},
        {"frame grid wrong", QJsonObject{{"sel", cutoutMotion(QJsonArray{QJsonObject{{"time", 0}, {"points", 3}}})}},
            false},
        {"member not an object", QJsonObject{{"sel", 1}}, false},
        {"not an object", QStringLiteral("x"), false},
    };
    for (const TrackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Frame times follow the same rules as sample times: two frames at 0 fail because times
        // must rise, and 0.5 fails because they must be whole.
        EXPECT_EQ(validMatteValue("cutoutTracking", c.value), c.valid);
    }
}

} // namespace
