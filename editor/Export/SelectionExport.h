#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <optional>

namespace tesk {

// The kind of the clip operations that hold the clips a selection export writes.
inline const char* const kExportOperationKind = "export";

// The messages of the selection exports when the clips changed during the session check.
inline const char* const kSelectionExportBusy = "所选片段正在处理，请稍后重试导出。";
inline const char* const kSelectedAudioChanged = "音频片段已变化或正在处理，请重试导出。";
// The message on every clip of a selection export that the export job refused to start.
inline const char* const kSelectionExportNotStarted = "无法开始导出";

// The project an export of the one selected audio clip writes: a new positioned project holding
// that clip's asset and the clip alone, from 0 on lane 0, with its own volume, fades and audio
// settings. None when the selection holds a clip of the video lanes, not exactly one audio clip
// (text clips do not count), or a clip whose asset is missing.
std::optional<Project> selectedAudioExport(const Project& project, const SelectionLists& lists);

} // namespace tesk
