#pragma once

#include <QString>

namespace tesk {

// Why a project cannot be saved into `folder`, in the interface's words: a read-only place or a
// full disk; empty when the folder can take a save as far as the system tells.
QString unsavableFolderText(const QString& folder);

} // namespace tesk
