// The octree of a model, its builder and the walk against the view frustum.
#include "engine/scene/Octree.h"

#include <new>

#include "engine/core/MemoryManager.h"
#include "engine/render/GLCalls.h"

// Stores a tree of boxes as a flat pre-order array, so that walking it needs neither recursion nor
// child pointers. BuildOctree fills it with a single root leaf, CopyFrom duplicates it,
// SetTransform moves the boxes, and CollectVisibleLeaves then tests them and returns node indices.
// The transform has to be set before the walk for the result to match the model's place.
void COctree::Allocate(CMessageManager* messages, CMemoryManager* memory, int32_t nodeCount,
                       int32_t faceIndexCount) {
  // Release runs before the new manager is stored, so the old arrays go back to the manager they
  // came from.
  Release();
  m_messages = messages;
  m_memory = memory;
  if (nodeCount < 0) nodeCount = 0;
  if (faceIndexCount < 0) faceIndexCount = 0;
  m_nodes = static_cast<SOctreeNode*>(
      memory->Allocate(static_cast<int32_t>(sizeof(SOctreeNode)) * nodeCount, false));
  // The memory comes untyped, so the nodes are constructed in place before they are used.
  for (int32_t i = 0; i < nodeCount; ++i) new (&m_nodes[i]) SOctreeNode();
  m_faceIndex = static_cast<int32_t*>(memory->Allocate(4 * faceIndexCount, false));
  m_nodeCount = nodeCount;
  m_faceIndexCount = faceIndexCount;
}

void COctree::CopyFrom(CMessageManager* messages, CMemoryManager* memory, const COctree& source) {
  // The source must be another octree, because Allocate gives up this one's arrays before the
  // copying starts.
  Allocate(messages, memory, source.m_nodeCount, source.m_faceIndexCount);
  for (int32_t i = 0; i < m_nodeCount; ++i) m_nodes[i] = source.m_nodes[i];
  for (int32_t i = 0; i < m_faceIndexCount; ++i) m_faceIndex[i] = source.m_faceIndex[i];
}

void COctree::Release() {
  if (m_memory) {
    if (m_nodes) m_memory->Free(m_nodes);
    if (m_faceIndex) m_memory->Free(m_faceIndex);
  }
  m_nodes = nullptr;
  m_faceIndex = nullptr;
  m_nodeCount = 0;
  m_faceIndexCount = 0;
}

void COctree::SetTransform(const SMatrix4& matrix) {
  for (int32_t i = 0; i < m_nodeCount; ++i) m_nodes[i].box.SetTransform(matrix);
}

void COctree::CollectVisibleLeaves(const CFrustum& frustum, int32_t capacity, int32_t& count,
                                   int32_t* list) const {
  count = 0;
  for (int32_t i = 0; i < m_nodeCount; ++i) {
    const SOctreeNode& node = m_nodes[i];
    const bool inside = frustum.ContainsSphere(node.box);
    if (inside && node.leaf) {
      // Once the list is full, further visible leaves are dropped and count stays at capacity.
      if (count < capacity) list[count++] = i;
    } else if (!inside && !node.leaf && node.lastDescendant > i) {
      // The whole subtree lies outside; its nodes follow this one.
      i = node.lastDescendant < m_nodeCount ? node.lastDescendant : m_nodeCount;
    }
  }
}

void COctree::DrawNodes(CGLCalls& gl) const {
  for (int32_t i = 0; i < m_nodeCount; ++i) m_nodes[i].box.DrawEdges(gl);
}

void COctreeBuilder::Initialise(CMessageManager* messages, CMemoryManager* memory) {
  m_messages = messages;
  m_memory = memory;
}

void COctreeBuilder::Shutdown() {
  m_messages = nullptr;
  m_memory = nullptr;
}

void COctreeBuilder::BuildOctree(COctree& octree, int32_t faceCount, int32_t vertexCount,
                                 const SVector3* vertices) const {
  if (faceCount < 0) faceCount = 0;
  octree.Allocate(m_messages, m_memory, 1, faceCount);
  SOctreeNode& root = octree.GetNodes()[0];

  root.box.BuildFromPoints(vertexCount, vertices);
  // A cube around the centre of the model's first frame.
  const SVector3& half = root.box.GetHalfExtent();
  // The largest half extent serves all three axes: halves of 1, 2 and 0.5 give h = 2 before the
  // margin. The margin keeps h above zero even when all points coincide.
  float h = half.x;
  if (half.y > h) h = half.y;
  if (half.z > h) h = half.z;
  h += kMargin;
  const SVector3 centre = root.box.GetCentre();
  root.box.SetMinMax(centre - SVector3(h), centre + SVector3(h));
  // Widened a little more on every side.
  root.box.SetMinMax(root.box.GetWorldMin() - SVector3(kMargin), root.box.GetWorldMax() + SVector3(kMargin));

  root.leaf = true;
  // Node 0 is its own last descendant, so its subtree is just itself.
  root.lastDescendant = 0;
  root.firstIndex = 0;
  root.faceCount = faceCount;
  int32_t* index = octree.GetFaceIndex();
  // The list is the identity, so the one leaf names each face once, in the model's order.
  for (int32_t i = 0; i < faceCount; ++i) index[i] = i;
}
