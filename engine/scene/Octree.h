#pragma once
// The octree of a model: a tree of bounding boxes over its faces, kept as a
// flat array of nodes in pre-order with a face index list that says which
// faces each leaf holds. Once a frame the tree is walked against the view
// frustum and only the faces of leaves inside it are drawn. The engine's
// builder makes a tree of one leaf holding every face, so culling is by whole
// model; the walk handles deeper trees the same way.
#include <cstdint>

#include "engine/render/Math.h"

class CGLCalls;
class CMessageManager;
class CMemoryManager;

struct SOctreeNode {
  SBoundingBox box;            // follows the model's transform
  bool leaf = false;           // holds faces and has no children
  int32_t lastDescendant = 0;  // last node of this node's subtree (the node itself for a leaf)
  int32_t firstIndex = 0;      // leaves: first entry of this leaf in the face index list
  int32_t faceCount = 0;       // faces of the node
};

class COctree {
 public:
  COctree() = default;
  COctree(const COctree&) = delete;
  COctree& operator=(const COctree&) = delete;

  // Takes both arrays at the sizes given; what the octree held before goes
  // back first.
  void Allocate(CMessageManager* messages, CMemoryManager* memory, int32_t nodeCount, int32_t faceIndexCount);
  // Both arrays at the source's sizes, copied.
  void CopyFrom(CMessageManager* messages, CMemoryManager* memory, const COctree& source);
  // Gives both arrays back to the memory manager; harmless when empty.
  void Release();

  // Every node box takes the transform.
  void SetTransform(const SMatrix4& matrix);
  // Lists the leaves whose bounding sphere lies inside the frustum, in node
  // order, skipping the subtrees of inner nodes outside it. At most capacity
  // entries are written to list.
  void CollectVisibleLeaves(const CFrustum& frustum, int32_t capacity, int32_t& count, int32_t* list) const;
  // The twelve edges of every node box, in white.
  void DrawNodes(CGLCalls& gl) const;

  int32_t GetNodeCount() const { return m_nodeCount; }
  int32_t GetFaceIndexCount() const { return m_faceIndexCount; }
  SOctreeNode* GetNodes() { return m_nodes; }
  const SOctreeNode* GetNodes() const { return m_nodes; }
  int32_t* GetFaceIndex() { return m_faceIndex; }
  const int32_t* GetFaceIndex() const { return m_faceIndex; }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  int32_t m_nodeCount = 0;
  int32_t m_faceIndexCount = 0;
  SOctreeNode* m_nodes = nullptr;
  int32_t* m_faceIndex = nullptr;
};

// The engine's octree builder: one instance, handed to the model manager. It
// keeps no state between builds.
class COctreeBuilder {
 public:
  // How much larger than the model the root cube is on every side.
  static constexpr float kMargin = 0.00001f;

  void Initialise(CMessageManager* messages, CMemoryManager* memory);
  // Harmless when never initialised.
  void Shutdown();

  // One leaf holding every face: a cube around the centre of the vertices,
  // its half side the largest half extent plus 0.00001, widened by 0.00001 on
  // every side.
  void BuildOctree(COctree& octree, int32_t faceCount, int32_t vertexCount, const SVector3* vertices) const;

  bool IsInitialised() const { return m_memory != nullptr; }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
};
