/*
 * Re-expresses the held matrix in another frame by wrapping it between a node's two matrices, the
 * rightmost acting first.
 */
#include "core/MyMatrix.h"

#include "engine/scene/Node.h"

namespace kubrin {

MyMatrix MyMatrix::TransformToWorld(const Node& node) const {
    return MyMatrix(node.LocalToWorldMatrix() * mMatrix * node.WorldToLocalMatrix());
}

MyMatrix MyMatrix::TransformToLocal(const Node& node) const {
    return MyMatrix(node.WorldToLocalMatrix() * mMatrix * node.LocalToWorldMatrix());
}

}  // namespace kubrin
