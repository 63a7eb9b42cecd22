#pragma once

#include <QString>

namespace tesk {

// While the grade's own mask is edited, mask keys name its copies:
// "maskShapes" becomes "gradeMaskShapes", "mask:<id>:<p>" becomes
// "gradeMask:<id>:<p>". Every other key, and every key otherwise, is kept.
QString scopedMaskKey(const QString& key, bool gradingMask);

} // namespace tesk
