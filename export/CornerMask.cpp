#include "export/CornerMask.h"

#include <algorithm>

namespace tesk {

QString roundedCornerTest(const QString& radius)
{
    return QStringLiteral("lte(pow(max(abs(X-W/2)-(W/2-(%1)),0),2)+pow(max(abs(Y-H/2)-(H/2-(%1)),0),2),pow((%1),2))")
        .arg(radius);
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

} // namespace tesk
