/*
 * Assigns pieces to inputs greedily in timeline order, taking the newest input that fits or
 * appending one; the result is indexed like `pieces`.
 */
#include "export/SharedInputs.h"

#include <algorithm>
#include <numeric>

namespace tesk {

QList<int> shareInputs(const QList<MediaPiece>& pieces, QList<SharedInput>& inputs)
{
    QList<int> byTime(pieces.size());
    std::iota(byTime.begin(), byTime.end(), 0);
    std::stable_sort(
        byTime.begin(), byTime.end(), [&](int a, int b) { return pieces.at(a).startMs < pieces.at(b).startMs; });
    QList<int> inputOf(pieces.size(), -1);
    for (const int i : byTime) {
        const MediaPiece& piece = pieces.at(i);
        int chosen = -1;
        for (qsizetype k = inputs.size() - 1; k >= 0 && piece.shareable && chosen < 0; --k) {
            const SharedInput& input = inputs.at(k);
            // With an input read up to 5000 ms, a piece from 5800 can share it; one from 6200 or
            // 4900 cannot.
            if (input.shareable && input.assetId == piece.assetId && piece.fromMs >= input.toMs
                && piece.fromMs - input.toMs <= sharedInputGapMs && piece.startMs >= input.timelineEndMs)
                chosen = int(k);
        }
        if (chosen < 0) {
            inputs.append({piece.assetId, piece.shareable, piece.fromMs, 0, 0, {}});
            chosen = int(inputs.size() - 1);
        }
        // Taken after the append, which may move the elements. The ends advance with each piece,
        // so the next is compared with the latest one.
        SharedInput& input = inputs[chosen];
        input.toMs = piece.toMs;
        input.timelineEndMs = piece.endMs;
        input.pieces << i;
        inputOf[i] = chosen;
    }
    return inputOf;
}

} // namespace tesk
