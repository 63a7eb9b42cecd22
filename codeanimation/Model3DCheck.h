#pragma once

#include <QByteArray>

namespace tesk {

// Why an embedded 3D model is refused. The page loads only self-contained glTF 2.0 that its
// loader decodes without extra decoders.
enum class Model3DProblem {
    None,
    // Not glTF 2.0: a broken GLB header, no JSON object, another asset version.
    Invalid,
    // A buffer or image names a file beside the model instead of carrying its data.
    ExternalFile,
    // The model requires a compression extension the page cannot decode.
    NeedsDecoder,
};

// Checks the bytes of a `.glb` (binary) or `.gltf` (JSON text) file, nothing else: the size cap
// and the file itself are the caller's.
Model3DProblem checkModel3D(const QByteArray& bytes, bool binary);

} // namespace tesk
