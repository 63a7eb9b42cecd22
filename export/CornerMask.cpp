#include "export/CornerMask.h"

#include <algorithm>

namespace tesk {

// The layer painter's corner is a quadratic curve from (r, 0) to (0, r) with its control point at
// the corner: its points are (r(1-s)², rs²), the curve √a + √b = √r in a pixel's distances a and b
// from the two sides, and a pixel is inside when √a + √b ≥ √r (measured from its centre).
QString roundedCornerTest(const QString& radius)
{
    return QStringLiteral("gte(sqrt(W/2-abs(X+0.5-W/2))+sqrt(H/2-abs(Y+0.5-H/2)),sqrt(%1))").arg(radius);
}

QString roundedCornerCut(const QString& radius, qint64 frames, const QString& rate, const QString& tag)
{
    // A per-pixel expression over every frame costs more than the rest of the layer; the mask
    // needs one evaluation per pixel for the whole clip.
    return QStringLiteral(",split[%1keep][%1probe];[%1probe]trim=end_frame=1,format=gray,geq=lum='255*%2',"
                          "loop=loop=%3:size=1,setpts=N/(%4*TB)[%1mask];[%1keep]split[%1picture][%1alpha];"
                          "[%1alpha]alphaextract[%1old];[%1old][%1mask]blend=all_mode=multiply:shortest=1[%1cut];"
                          "[%1picture][%1cut]alphamerge")
        .arg(tag, roundedCornerTest(radius), QString::number(std::max<qint64>(1, frames)), rate);
}

QString keyedRoundedCornerCut(const QStringList& radii, int tile, const QString& tag)
{
    // A per-pixel expression over the whole picture costs many times the rest of the layer, and
    // only the corner tiles can lose pixels. A tile stops a pixel short of half the shorter side,
    // so the bands between tiles never vanish; a radius of half that side (a pill) caps at the
    // tile's side plus one, the whole picture's half, and cuts nothing in the bands even then.
    const QString n = QStringLiteral("min(%1,min(iw,ih)/2-1)").arg(std::max(1, tile));
    const QString band = QStringLiteral("i%1-2*") + n;
    const QString far = QStringLiteral("i%1-") + n;
    // Columns and rows: (offset, length) in crop's terms.
    const QString columns[3][2]
        = {{QStringLiteral("0"), n}, {n, band.arg(QLatin1Char('w'))}, {far.arg(QLatin1Char('w')), n}};
    const QString rows[3][2]
        = {{QStringLiteral("0"), n}, {n, band.arg(QLatin1Char('h'))}, {far.arg(QLatin1Char('h')), n}};
    // How far a tile's pixel lies from the picture's two nearest sides, in the tile's own X, Y, W, H.
    const char* const across[2] = {"X+0.5", "W-X-0.5"};
    const char* const down[2] = {"Y+0.5", "H-Y-0.5"};

    QString text = QStringLiteral(",split[%1keep][%1probe];[%1probe]alphaextract,split=9").arg(tag);
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral("[%1a%2]").arg(tag).arg(i);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int i = row * 3 + column;
            text += QStringLiteral(";[%1a%2]crop=w='%3':h='%4':x='%5':y='%6'")
                        .arg(tag, QString::number(i), columns[column][1], rows[row][1], columns[column][0],
                            rows[row][0]);
            if (row != 1 && column != 1) {
                // The radius is worked out where each row starts and kept for the row (in the
                // expression's own variables): it is the same for every pixel of a frame. The
                // test is `roundedCornerTest`'s in the tile's own coordinates.
                text += QStringLiteral(",geq=lum='0*if(eq(X,0),st(0,sqrt(min(%1,W+1))))"
                                       "+lum(X,Y)*gte(sqrt(%2)+sqrt(%3),ld(0))'")
                            .arg(radii.value((row / 2) * 2 + column / 2), QLatin1String(across[column / 2]),
                                QLatin1String(down[row / 2]));
            }
            text += QStringLiteral("[%1c%2]").arg(tag).arg(i);
        }
    }
    for (int row = 0; row < 3; ++row)
        text += QStringLiteral(";[%1c%2][%1c%3][%1c%4]hstack=3[%1r%5]")
                    .arg(tag)
                    .arg(row * 3)
                    .arg(row * 3 + 1)
                    .arg(row * 3 + 2)
                    .arg(row);
    return text + QStringLiteral(";[%1r0][%1r1][%1r2]vstack=3[%1alpha];[%1keep][%1alpha]alphamerge").arg(tag);
}

} // namespace tesk
