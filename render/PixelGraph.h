#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

namespace tesk {

// A flow network over the pixels of a picture and two terminals, cut by Dinic's maximum flow:
// what stays reachable from the source afterwards is the object. Capacities are single-precision
// and every comparison uses the tolerance kSaturated, so near-zero residuals count as saturated.
// Used by the object selection; one graph per cut, owned by one thread.
class PixelGraph {
public:
    static constexpr float kSaturated = 1e-5f;

    explicit PixelGraph(int nodes);

    // Room for `count` more edges out of `node`, so building does not reallocate.
    void reserve(int node, int count);
    // An edge from `from` to `to` and its reverse, each the other's pair.
    void addEdges(int from, int to, float capacity, float reverseCapacity);

    // Sends the maximum flow from `source` to `sink`. `cancelled` is asked before every
    // breadth-first phase and every augmentation; a true answer ends the flow early and makes
    // the answer false.
    bool maximumFlow(int source, int sink, const std::function<bool()>& cancelled);

    // One blocking-flow augmentation from `u` along the current levels, at most `limit`: the
    // amount sent, 0 when no path is left. The walk resumes each node's edges at its cursor.
    float push(int u, int sink, float limit);

    // The nodes reachable from `source` over edges with residual capacity left.
    std::vector<char> reachable(int source) const;

    int nodeCount() const { return int(m_adjacency.size()); }

private:
    struct Edge {
        qint32 target = 0;
        qint32 reverse = 0; // index of the paired edge in the target's list
        float capacity = 0; // residual
    };

    // Levels from the source by breadth-first search; true when the sink is reached.
    bool assignLevels(int source, int sink);

    std::vector<std::vector<Edge>> m_adjacency;
    std::vector<qint32> m_levels;
    std::vector<qint32> m_cursors;
};

} // namespace tesk
