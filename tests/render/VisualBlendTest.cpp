/*
 * Checks the visual blend modes by tying together the compositor, the per-channel function and the
 * expression text handed to ffmpeg. Fixed cases pin the compositor to hand-worked results, and a
 * sampled grid then compares it with the channel function. A small parser evaluates the expression
 * text for the full range of base and layer values and compares it with the same function. The
 * last link runs real ffmpeg on raw pictures and compares its bytes with the compositor's. Modes
 * are addressed both by name and by their position in the mode list, so that order has to match
 * the numbering of the channel function.
 */
#include "render/VisualBlend.h"

#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Blends one grey pixel and returns its red channel, which stands for all three because base and
// layer are grey. The layer pixel is opaque, so only the opacity argument can weaken the blend:
// multiply of 200 and 100 gives 78.4, and at 0.5 the result lies halfway back to 200, at 139.
int blendOne(const char* mode, int base, int layer, double opacity)
{
    QImage canvas(1, 1, QImage::Format_RGB32);
    canvas.setPixel(0, 0, qRgb(base, base, base));
    QImage top(1, 1, QImage::Format_ARGB32_Premultiplied);
    top.setPixel(0, 0, qRgba(layer, layer, layer, 255));
    QThreadPool pool;
    compositeVisualLayer(canvas, top, QString::fromLatin1(mode), opacity, pool);
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 255);
    return qRed(canvas.pixel(0, 0));
}

// The name becomes part of the generated test name, so it must be unique and use only letters,
// digits and underscores. Channel values run from 0 to 255, opacity from 0 to 1.
struct BlendCase {
    const char* name;
    const char* mode;
    int base;
    int layer;
    double opacity;
    int expected;
};

class BlendEdges : public ::testing::TestWithParam<BlendCase> { };

TEST_P(BlendEdges, ChannelResult)
{
    const BlendCase& row = GetParam();
    EXPECT_EQ(blendOne(row.mode, row.base, row.layer, row.opacity), row.expected) << row.name;
}

// The rows sit on branch edges. Overlay switches at the base: 127 gives 2*127*200/255 = 199, while
// 128 gives 255 - 2*127*55/255 = 200. Soft light on base 40 takes the polynomial, because 40/255
// is below a quarter, and gives 100 where the square root would give 101. Colour burn of 100 by
// 200 is 255 - 155*255/200 = 57. For burn and dodge the base test comes before the division case,
// so white stays white and black stays black.
INSTANTIATE_TEST_SUITE_P(Modes, BlendEdges,
    ::testing::Values(BlendCase{"lighten_takes_layer", "lighten", 60, 90, 1, 90},
        BlendCase{"lighten_keeps_base", "lighten", 160, 90, 1, 160},
        BlendCase{"screen_200_100", "screen", 200, 100, 1, 222},
        BlendCase{"darken_takes_layer", "darken", 160, 90, 1, 90},
        BlendCase{"overlay_base_127_multiplies", "overlay", 127, 200, 1, 199},
        BlendCase{"overlay_base_128_screens", "overlay", 128, 200, 1, 200},
        BlendCase{"hardlight_layer_127_multiplies", "hardlight", 100, 127, 1, 100},
        BlendCase{"hardlight_layer_128_screens", "hardlight", 100, 128, 1, 101},
        BlendCase{"softlight_dark_layer_squares", "softlight", 128, 0, 1, 64},
        BlendCase{"softlight_light_layer_root", "softlight", 128, 255, 1, 181},
        BlendCase{"softlight_light_layer_dark_base_polynomial", "softlight", 40, 255, 1, 100},
        BlendCase{"colorburn_white_base_wins_over_black_layer", "colorburn", 255, 0, 1, 255},
        BlendCase{"colorburn_black_layer", "colorburn", 100, 0, 1, 0},
        BlendCase{"colorburn_middle", "colorburn", 100, 200, 1, 57},
        BlendCase{"colorburn_clips_to_black", "colorburn", 100, 50, 1, 0},
        BlendCase{"colordodge_black_base_wins_over_white_layer", "colordodge", 0, 255, 1, 0},
        BlendCase{"colordodge_white_layer", "colordodge", 100, 255, 1, 255},
        BlendCase{"colordodge_middle", "colordodge", 100, 100, 1, 165},
        BlendCase{"colordodge_clips_to_white", "colordodge", 200, 100, 1, 255},
        BlendCase{"linearburn_200_100", "linearburn", 200, 100, 1, 45},
        BlendCase{"linearburn_clips_to_black", "linearburn", 100, 100, 1, 0},
        BlendCase{"multiply_full", "multiply", 200, 100, 1, 78},
        BlendCase{"multiply_half_opacity", "multiply", 200, 100, 0.5, 139},
        BlendCase{"add_clips_to_white", "add", 200, 100, 1, 255}, BlendCase{"add_below_white", "add", 100, 50, 1, 150}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode names match by exact spelling, so "Multiply" with a capital counts as unknown, just like
// "normal" and the empty name. An unknown mode has to give both an unchanged canvas and an empty
// expression.
TEST(BlendModes, UnknownNamesAndZeroOpacityLeaveCanvasUntouched)
{
    for (const char* mode : {"normal", "", "Multiply"}) {
        EXPECT_EQ(blendOne(mode, 200, 100, 1), 200) << mode;
        EXPECT_TRUE(visualBlendExpression(QString::fromLatin1(mode)).isEmpty()) << mode;
    }
    EXPECT_EQ(blendOne("multiply", 200, 100, 0), 200);
    // This compares text, not value: even an added space in the expression fails here.
    EXPECT_EQ(visualBlendExpression(QStringLiteral("add")), QStringLiteral("min(255,A+B)"));
}

// The canvas has an alpha channel of its own here. A fully transparent layer pixel must leave
// colour and alpha 77 alone, while a half-covered one must end up opaque.
TEST(BlendModes, TransparentLayerPixelKeepsCanvasAlpha)
{
    QThreadPool pool;
    QImage canvas(2, 1, QImage::Format_ARGB32);
    canvas.fill(qRgba(10, 20, 30, 77));
    QImage top(2, 1, QImage::Format_ARGB32_Premultiplied);
    top.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // Premultiplied colour may not exceed alpha, hence 64 under an alpha of 128.
    top.setPixel(1, 0, qRgba(64, 64, 64, 128));
    compositeVisualLayer(canvas, top, QStringLiteral("screen"), 1, pool);
    EXPECT_EQ(canvas.pixel(0, 0), qRgba(10, 20, 30, 77));
    EXPECT_EQ(qAlpha(canvas.pixel(1, 0)), 255);
}

// Just enough of ffmpeg's expression language for the blend expressions.
class Expression {
public:
    // One object evaluates one text for one pair of A and B. The read position only moves forward,
    // so a second evaluation needs a new object.
    Expression(const QString& text, double a, double b)
        : m_text(text.toLatin1())
        , m_a(a)
        , m_b(b)
    {
    }

    double evaluate()
    {
        // The parser computes while it reads, without a syntax tree. Text left over after the
        // outermost sum, such as a stray closing bracket, is caught by comparing the position with
        // the length.
        const double value = sum();
        EXPECT_EQ(m_at, m_text.size()) << m_text.constData();
        return value;
    }

private:
    // Returns a zero character past the end, which matches no operator, digit or letter, so the
    // loops below stop there without bounds checks of their own.
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at) : '\0'; }
    // Steps forward even on a mismatch; the failure is recorded and parsing goes on.
    void expect(char c)
    {
        EXPECT_EQ(peek(), c) << m_text.constData() << " at " << m_at;
        ++m_at;
    }

    // Lowest precedence level, grouping from the left: 10-3-2 is 5, not 9. The operator is
    // consumed in the condition, before the right operand is read.
    double sum()
    {
        double value = product();
        while (peek() == '+' || peek() == '-')
            value = m_text.at(m_at++) == '+' ? value + product() : value - product();
        return value;
    }

    // Binds tighter than sum, so in 255-A*B/255 the product and quotient are complete before the
    // subtraction.
    double product()
    {
        double value = unary();
        while (peek() == '*' || peek() == '/')
            value = m_text.at(m_at++) == '*' ? value * unary() : value / unary();
        return value;
    }

    double unary()
    {
        if (peek() == '-') {
            ++m_at;
            return -unary();
        }
        return primary();
    }

    // A letter run is either one of the variables A and B or a function name that must be followed
    // by a bracket. Nested brackets and arguments go back to sum, which allows whole expressions
    // inside them.
    double primary()
    {
        if (peek() == '(') {
            ++m_at;
            const double value = sum();
            expect(')');
            return value;
        }
        if (std::isdigit(uchar(peek()))) {
            const qsizetype start = m_at;
            while (std::isdigit(uchar(peek())) || peek() == '.')
                ++m_at;
            return m_text.mid(start, m_at - start).toDouble();
        }
        QByteArray name;
        while (std::isalpha(uchar(peek())))
            name += m_text.at(m_at++);
        if (name == "A")
            return m_a;
        if (name == "B")
            return m_b;
        // Arguments are all evaluated before the function is chosen, so "if" computes both
        // branches. A division by zero in the branch not taken yields an infinity or NaN that is
        // simply dropped.
        expect('(');
        std::vector<double> args{sum()};
        while (peek() == ',') {
            ++m_at;
            args.push_back(sum());
        }
        expect(')');
        if (name == "max")
            return std::max(args.at(0), args.at(1));
        if (name == "min")
            return std::min(args.at(0), args.at(1));
        if (name == "if")
            return args.at(0) != 0 ? args.at(1) : args.at(2);
        if (name == "lt")
            return args.at(0) < args.at(1);
        if (name == "lte")
            return args.at(0) <= args.at(1);
        if (name == "eq")
            return args.at(0) == args.at(1);
        if (name == "sqrt")
            return std::sqrt(args.at(0));
        ADD_FAILURE() << "unknown function " << name.constData();
        return 0;
    }

    QByteArray m_text;
    qsizetype m_at = 0;
    double m_a;
    double m_b;
};

TEST(BlendModes, ExpressionsAgreeWithTheChannelFunctionsEverywhere)
{
    const QStringList modes = visualBlendModes();
    // The count guards the literal 11 in the next test too; a new mode has to change both.
    ASSERT_EQ(modes.size(), 11);
    for (int m = 0; m < modes.size(); ++m) {
        const QString expression = visualBlendExpression(modes.at(m));
        ASSERT_FALSE(expression.isEmpty());
        int mismatches = 0;
        // Stops a mode after five mismatches, so one wrong formula does not print 65536 failures.
        for (int a = 0; a < 256 && mismatches < 5; ++a) {
            for (int b = 0; b < 256 && mismatches < 5; ++b) {
                const double fromExpression = Expression(expression, a, b).evaluate();
                // The function works on 0..1 and the expression on 0..255, so inputs are divided
                // and the result multiplied before comparing.
                const double fromFunction = visualBlendChannel(m, a / 255.0, b / 255.0) * 255.0;
                if (std::abs(fromExpression - fromFunction) > 1e-7) {
                    ++mismatches;
                    ADD_FAILURE() << modes.at(m).toStdString() << " A=" << a << " B=" << b << ": " << fromExpression
                                  << " vs " << fromFunction;
                }
            }
        }
    }
}

TEST(BlendModes, TableMatchesTheFunctionRounded)
{
    for (int m = 0; m < 11; ++m) {
        const QString mode = visualBlendModes().at(m);
        // Steps of 5 and 3 both divide 255, so black and white are among the samples on each side.
        for (int a = 0; a < 256; a += 5) {
            for (int b = 0; b < 256; b += 3) {
                const int expected = int(std::round(visualBlendChannel(m, a / 255.0, b / 255.0) * 255.0));
                ASSERT_EQ(blendOne(mode.toLatin1().constData(), a, b, 1), expected)
                    << mode.toStdString() << " " << a << " " << b;
            }
        }
    }
}

// 16x16 planar pictures covering a spread of value pairs.
QByteArray plane(const std::function<int(int)>& value)
{
    QByteArray bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(value(i));
    return bytes;
}

TEST(BlendModes, FfmpegBlendMatchesWithinOneLevel)
{
    QThreadPool pool;
    const QString folder = qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath());
    // 37 and 101 are odd and so share no factor with 256: each plane holds every value from 0 to
    // 255 exactly once.
    const QByteArray basePlane = plane([](int i) { return (i * 37 + 11) % 256; });
    const QByteArray layerPlane = plane([](int i) { return (i * 101 + 3) % 256; });
    auto write = [&folder](const char* name, const QByteArray& planeBytes) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The same plane three times makes a grey picture, so the plane order of gbrp does not
        // matter. The file closes when the lambda returns, before ffmpeg reads it.
        file.write(planeBytes + planeBytes + planeBytes);
        return file.fileName();
    };
    const QString basePath = write("blend-base.gbrp", basePlane);
    const QString layerPath = write("blend-layer.gbrp", layerPlane);

    QImage canvas(16, 16, QImage::Format_RGB32);
    QImage layer(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 256; ++i) {
        const int a = uchar(basePlane.at(i));
        const int b = uchar(layerPlane.at(i));
        canvas.setPixel(i % 16, i / 16, qRgb(a, a, a));
        layer.setPixel(i % 16, i / 16, qRgba(b, b, b, 255));
    }
    for (const QString& mode : visualBlendModes()) {
        // Raw video has no header, so format and size must stand before each of the two inputs.
        const QStringList input{QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
            QStringLiteral("gbrp"), QStringLiteral("-s"), QStringLiteral("16x16")};
        const test::ToolRun run
            = test::runFfmpeg(QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                  QStringLiteral("-protocol_whitelist"), QStringLiteral("file,pipe")}
                    + input + QStringList{QStringLiteral("-i"), basePath} + input
                    + QStringList{QStringLiteral("-i"), layerPath, QStringLiteral("-filter_complex"),
                        QStringLiteral("[0:v][1:v]blend=all_expr='%1'").arg(visualBlendExpression(mode)),
                        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("gbrp"), QStringLiteral("pipe:1")},
                60000);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
        const QByteArray& output = run.output;
        // Three planes of 256 bytes; the loop below relies on this size.
        ASSERT_EQ(output.size(), 768) << mode.toStdString();

        QImage blended = canvas.copy();
        compositeVisualLayer(blended, layer, mode, 1.0, pool);
        for (int i = 0; i < 256; ++i) {
            // The first output plane is green. One level of slack allows a fraction such as 221.57
            // to become 221 on one side and 222 on the other.
            const int ours = qGreen(blended.pixel(i % 16, i / 16));
            EXPECT_LE(std::abs(int(uchar(output.at(i))) - ours), 1)
                << mode.toStdString() << " A=" << int(uchar(basePlane.at(i))) << " B=" << int(uchar(layerPlane.at(i)));
        }
    }
}

} // namespace

namespace {

TEST(BlendModes, LargeCanvasesBlendEveryRow)
{
    QThreadPool pool;
    // 400 x 300 is split into bands over the pixel pool; a smaller layer leaves the rest alone.
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(qRgb(200, 200, 200));
    QImage layer(400, 300, QImage::Format_ARGB32_Premultiplied);
    layer.fill(qRgba(100, 100, 100, 255));
    compositeVisualLayer(canvas, layer, QStringLiteral("multiply"), 1.0, pool);
    for (const QPoint at : {QPoint(0, 0), QPoint(399, 299), QPoint(200, 150), QPoint(13, 271)})
        EXPECT_EQ(canvas.pixel(at), qRgb(78, 78, 78));
    QImage wide(400, 300, QImage::Format_RGB32);
    wide.fill(qRgb(200, 200, 200));
    compositeVisualLayer(wide, layer.copy(0, 0, 400, 100), QStringLiteral("multiply"), 1.0, pool);
    // Row 99 is the last one the 100-row layer covers, and row 100 the first it must not touch.
    EXPECT_EQ(wide.pixel(5, 99), qRgb(78, 78, 78));
    EXPECT_EQ(wide.pixel(5, 100), qRgb(200, 200, 200));
}

} // namespace
