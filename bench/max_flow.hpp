#pragma once
// A small exact maximum flow (Dinic's algorithm) for the quality measure:
// it gives the most moves a day's over- and under-staffed bands allow, so
// that the proposals can be set beside an optimum and not only beside each
// other.

#include <vector>

namespace staffomat::bench {

class MaxFlow {
  public:
    explicit MaxFlow(int nodes);

    int add_node();
    // An arc from -> to; returns its index for flow_on().
    int add_arc(int from, int to, long capacity);
    // The greatest flow from source to sink; may be called once per graph.
    [[nodiscard]] long run(int source, int sink);
    [[nodiscard]] long flow_on(int arc) const;
    [[nodiscard]] int nodes() const { return static_cast<int>(first_.size()); }

  private:
    struct Arc {
        int to;
        int next;  // next arc out of the same node, -1 at the end
        long capacity;
    };
    std::vector<Arc> arcs_;   // arc i and i ^ 1 are each other's reverse
    std::vector<int> first_;  // first arc out of each node
    std::vector<int> level_, cursor_;

    bool levels(int source, int sink);
    long push(int node, int sink, long limit);
};

}  // namespace staffomat::bench
