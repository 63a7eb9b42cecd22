/*
 * Tests the reading of .cube colour lookup files and the looking up of colours in them. The file
 * tests write bytes into a temporary folder, read them back with grade::cubeFile or readCube, and
 * compare the resulting lattice, preview or error text with what is expected. The sampling tests
 * touch no files: they build small Cube values in memory and pass them to grade::sample. Both
 * halves rely on the same value order, in which red varies fastest and blue slowest.
 */
#include "render/ColorGrade.h"
#include "render/ColorGradeCube.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tesk {
namespace {

using grade::Cube;

// The tests compare these messages in full, so a change of wording, even of the dash, has to be
// made on both sides. The first stands for a file that can't be read or is too big, the second for
// content that is refused.
const QString unreadable = QStringLiteral("无法读取 LUT 文件");
const QString invalid = QStringLiteral("仅支持有效的 2–65 阶 3D .cube LUT");

// The rows of an n-point identity lattice in file order.
QByteArray identityRows(int n)
{
    QByteArray rows;
    rows.reserve(qsizetype(n) * n * n * 24);
    // n must be at least 2, because each coordinate is divided by n - 1. For n = 2 the rows begin
    // 0 0 0, 1 0 0, 0 1 0, 1 1 0.
    for (int b = 0; b < n; ++b) {
        for (int g = 0; g < n; ++g) {
            for (int r = 0; r < n; ++r) {
                rows += QByteArray::number(double(r) / (n - 1), 'f', 6) + ' '
                    + QByteArray::number(double(g) / (n - 1), 'f', 6) + ' '
                    + QByteArray::number(double(b) / (n - 1), 'f', 6) + '\n';
            }
        }
    }
    return rows;
}

class CubeFiles : public ::testing::Test {
protected:
    // Calls with the default name overwrite the same file, so a path from an earlier call then
    // leads to the newer bytes. The QFile closes on return, which flushes the bytes before a
    // reader opens the path.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("look.cube"))
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    // The reader's message for the bytes, or "" when they make a valid cube.
    QString verdict(const QByteArray& bytes, Cube* out = nullptr)
    {
        Cube cube;
        QString error;
        const bool ok = grade::cubeFile(write(bytes), cube, &error);
        if (out)
            *out = cube;
        // Success and an empty message must go together; a failure without a message, or a message
        // beside a success, fails here for whichever input caused it.
        EXPECT_EQ(ok, error.isEmpty());
        return error;
    }
    // Googletest builds a new fixture for each test, so each gets its own folder, removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_folder;
};

TEST_F(CubeFiles, AcceptOnlyValid2To65PointLattices)
{
    // Rows below are swapped, not added: mid() drops the first of the eight so that a bad row in
    // its place keeps the count right. To drop the last row, the search for a newline starts at
    // size - 2, before the final one.
    const QByteArray two = identityRows(2);
    // 4294967298 is 2^32 + 2, which would pass as size 2 if cut to 32 bits. The literals with \xA0
    // or \xC2 are split before the digit 2 because a hex escape would otherwise take that digit
    // in.
    const struct {
        const char* why;
        QByteArray bytes;
        // The QString() temporaries bound here live as long as the array, since it is an aggregate
        // initialised with braces.
        const QString& error;
    } rows[] = {
        {"the smallest valid file", "LUT_3D_SIZE 2\n" + two, QString()},
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", invalid},
        {"size 66", "LUT_3D_SIZE 66\n" + two, invalid},
        {"no size line", two, invalid},
        {"a short row count", "LUT_3D_SIZE 2\n" + two.left(two.lastIndexOf('\n', two.size() - 2) + 1), invalid},
        {"a value cut off by a comment", "LUT_3D_SIZE 2\n1 1 #1\n" + two.mid(two.indexOf('\n') + 1), invalid},
        {"title, comments and a 1D size are ignored",
            "TITLE \"look\"\n# made by hand\nLUT_1D_SIZE 16\n\nLUT_3D_SIZE 2 # eight rows\n" + two, QString()},
        {"a keyword line with three tokens before the rows stops reading",
            "LUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n" + two, invalid},
        {"the same line after every row is harmless", "LUT_3D_SIZE 2\n" + two + "LUT_3D_INPUT_RANGE 0 1\n", QString()},
        {"the size after the rows", two + "LUT_3D_SIZE 2\n", QString()},
        {"a malformed row inside the data", "LUT_3D_SIZE 2\n0 0 x\n" + two.mid(two.indexOf('\n') + 1), invalid},
        {"a row that is not finite", "LUT_3D_SIZE 2\ninf 0 0\n" + two.mid(two.indexOf('\n') + 1), invalid},
        {"an empty blue domain", "LUT_3D_SIZE 2\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 0\n" + two, invalid},
        {"an inverted domain", "LUT_3D_SIZE 2\nDOMAIN_MIN 1 0 0\nDOMAIN_MAX 0 1 1\n" + two, invalid},
        {"a wider domain", "LUT_3D_SIZE 2\nDOMAIN_MAX 2 2 2\n" + two, QString()},
        {"a domain minimum of minus infinity", "LUT_3D_SIZE 2\nDOMAIN_MIN -inf 0 0\n" + two, invalid},
        {"a domain maximum that is no number", "LUT_3D_SIZE 2\nDOMAIN_MAX nan 1 1\n" + two, invalid},
        {"CRLF line ends", QByteArray("LUT_3D_SIZE 2\n" + two).replace("\n", "\r\n"), QString()},
        {"a size past 32 bits", "LUT_3D_SIZE 4294967298\n" + two, invalid},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFLUT_3D_SIZE 2\n" + two, QString()},
        {"a byte-order mark later on is no blank", "LUT_3D_SIZE 2\n\xEF\xBB\xBF" + two, invalid},
        {"a no-break space after a value",
            "LUT_3D_SIZE\xC2\xA0"
            "2\xC2\xA0\n"
                + QByteArray(two).replace("\n", "\xC2\xA0\n"),
            QString()},
        {"a lone 0xC2 is no blank",
            "LUT_3D_SIZE\xC2"
            "2\n"
                + two,
            invalid},
    };
    for (const auto& row : rows)
        EXPECT_EQ(verdict(row.bytes), row.error) << row.why;
}

TEST_F(CubeFiles, ReadTheLatticeAndDomainAsWritten)
{
    Cube cube;
    ASSERT_EQ(
        verdict("DOMAIN_MIN -1 0 0.5\nLUT_3D_SIZE 2\n" + identityRows(2) + "DOMAIN_MAX 3 2 1\n", &cube), QString());
    EXPECT_EQ(cube.size, 2);
    EXPECT_EQ(cube.domainMin, QVector3D(-1, 0, 0.5f));
    EXPECT_EQ(cube.domainMax, QVector3D(3, 2, 1)) << "a later domain line counts";
    // For size 2 the index is r + 2g + 4b, so entries 1, 2 and 4 each single out one channel. The
    // assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(cube.values.size(), 8);
    EXPECT_EQ(cube.values[1], QVector3D(1, 0, 0)) << "red varies fastest";
    EXPECT_EQ(cube.values[2], QVector3D(0, 1, 0));
    EXPECT_EQ(cube.values[4], QVector3D(0, 0, 1));
}

TEST_F(CubeFiles, TheLargestLatticeIsReadAndOneSizeMoreIsNot)
{
    // 65 cubed is 274,625 rows of 27 bytes, about 7.4 million bytes, well under the 32 MiB limit,
    // so only the lattice size is at stake.
    const QByteArray rows = identityRows(65);
    EXPECT_EQ(verdict("LUT_3D_SIZE 65\n" + rows), QString());
    EXPECT_EQ(verdict("LUT_3D_SIZE 65\n" + rows + "0 0 0\n"), invalid) << "one row too many";
}

TEST_F(CubeFiles, ReadFilesUpTo32MiBAndRefuseOtherThings)
{
    const QByteArray head = "LUT_3D_SIZE 2\n" + identityRows(2);
    const qint64 cap = 32LL * 1024 * 1024;
    QByteArray exact = head + QByteArray(cap - head.size(), '\n');
    EXPECT_EQ(verdict(exact), QString()) << "a file of exactly 32 MiB, mostly empty lines";
    // One byte over the limit gives the unreadable message, not the invalid one, although the
    // content is still a well-formed cube.
    exact.append('\n');
    EXPECT_EQ(verdict(exact), unreadable);

    Cube cube;
    QString error;
    EXPECT_FALSE(grade::cubeFile(m_folder.filePath(QStringLiteral("missing.cube")), cube, &error));
    EXPECT_EQ(error, unreadable);
    EXPECT_FALSE(grade::cubeFile(m_folder.path(), cube, &error)) << "a folder";
    const QString pipe = m_folder.filePath(QStringLiteral("pipe.cube"));
    // Nothing opens the pipe for writing, so an ordinary blocking open for reading would hang.
    // Were mkfifo to fail, the path would merely be missing and the check below would pass for the
    // wrong reason.
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    // The message from the missing file is still in here and would satisfy the last check by
    // itself.
    error.clear();
    EXPECT_FALSE(grade::cubeFile(pipe, cube, &error)) << "a named pipe never blocks the reader";
    EXPECT_EQ(error, unreadable);
}

TEST_F(CubeFiles, ThePreviewShowsEachRowAsItIsWritten)
{
    // Three entries to start with show that a successful read replaces the list: appending would
    // leave eleven, not eight.
    QList<quint32> preview{1, 2, 3};
    QString error;
    const QByteArray rows = "-0.5 0.5 2\n1 0.999 0.0039\n" + QByteArray("0 0 0\n").repeated(6);
    ASSERT_TRUE(readCube(write("LUT_3D_SIZE 2\nDOMAIN_MAX 2 2 2\n" + rows), &preview, &error)) << error.toStdString();
    ASSERT_EQ(preview.size(), 8);
    EXPECT_EQ(preview[0], 0xFF007FFFu) << "below 0 is 0, above 1 is 255, 0.5 truncates to 127";
    // 0.999 × 255 is 254.7 and truncates to 254 (FE); 0.0039 × 255 is 0.99 and truncates to 0. The
    // domain of 2 in the file doesn't scale the preview.
    EXPECT_EQ(preview[1], 0xFFFFFE00u);
    EXPECT_EQ(preview[7], 0xFF000000u);

    const QList<quint32> kept = preview;
    // Size 3 calls for 27 rows and only eight follow.
    EXPECT_FALSE(readCube(write("LUT_3D_SIZE 3\n" + rows), &preview, &error));
    EXPECT_EQ(error, invalid);
    EXPECT_EQ(preview, kept) << "a failed read leaves the preview alone";
    for (const QString& refused : {m_folder.filePath(QStringLiteral("missing.cube")), m_folder.path(),
             write("LUT_3D_SIZE 2\n" + rows.left(20))}) {
        EXPECT_FALSE(readCube(refused, &preview, &error)) << refused.toStdString();
        EXPECT_EQ(preview, kept) << "nor does a refused file: " << refused.toStdString();
    }
    // Both output pointers may be null.
    EXPECT_TRUE(readCube(write("LUT_3D_SIZE 2\n" + identityRows(2)), nullptr, nullptr));
}

Cube identityCube(QVector3D min = {0, 0, 0}, QVector3D max = {1, 1, 1})
{
    Cube cube;
    cube.size = 2;
    cube.domainMin = min;
    cube.domainMax = max;
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                cube.values.append(QVector3D(r, g, b));
    return cube;
}

TEST(CubeSample, LooksColoursUpTrilinearlyWithinTheLattice)
{
    // Without a lattice the colour comes back unchanged and isn't even clamped. A single point
    // counts as no lattice too, hence the 9s below, which would show if they were used.
    EXPECT_EQ(grade::sample(Cube(), QVector3D(2, -1, 0.5f)), QVector3D(2, -1, 0.5f)) << "no lattice";
    Cube one;
    one.size = 1;
    one.values = {QVector3D(9, 9, 9)};
    EXPECT_EQ(grade::sample(one, QVector3D(0.3f, 0.3f, 0.3f)), QVector3D(0.3f, 0.3f, 0.3f));

    const Cube identity = identityCube();
    EXPECT_EQ(grade::sample(identity, QVector3D(0.25f, 0.5f, 0.75f)), QVector3D(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(grade::sample(identity, QVector3D(1, 1, 1)), QVector3D(1, 1, 1)) << "the top corner";
    EXPECT_EQ(grade::sample(identity, QVector3D(1.5f, -0.5f, 1)), QVector3D(1, 0, 1)) << "clamped to the domain";
    EXPECT_EQ(grade::sample(identity, QVector3D(std::nanf(""), 0, 0)), QVector3D(0, 0, 0)) << "no index from NaN";

    const Cube wide = identityCube({0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(grade::sample(wide, QVector3D(1, 0.5f, 2)), QVector3D(0.5f, 0.25f, 1))
        << "a domain of 2 halves the input";

    // Each value is its own index, so the result tells which points were blended. 0.75 × (3 - 1) =
    // 1.5 puts the colour midway between points 1 and 2 on each axis.
    Cube three;
    three.size = 3;
    for (int i = 0; i < 27; ++i)
        three.values.append(QVector3D(float(i), 0, 0));
    // Lattice point (r, g, b) holds r + 3g + 9b; halfway between (1,1,1) and (2,2,2) it blends to 19.5.
    EXPECT_FLOAT_EQ(grade::sample(three, QVector3D(0.75f, 0.75f, 0.75f)).x(), 19.5f);
    // The last point is 2 + 6 + 18 = 26. It has no neighbour above it, so the lookup must not
    // reach past the end of the list.
    EXPECT_FLOAT_EQ(grade::sample(three, QVector3D(1, 1, 1)).x(), 26.0f);
}

} // namespace
} // namespace tesk
