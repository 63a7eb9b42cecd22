#include "editor/EditorController.h"

namespace tesk {

// Imports arrive with the import batches; until then a drop imports nothing.
bool EditorController::dropFiles(const QList<QUrl>&, bool, qint64, int)
{
    return false;
}

} // namespace tesk
