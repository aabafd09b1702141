#pragma once
// A model: a rigid or vertex-animated triangle mesh with several materials,
// read from an OVMLF file below "Data\Models\" with the surface file of the
// same name beside it. All geometry exists twice: the vertices as stored in
// the file (model space, one set per animation frame) and the current
// vertices (world space, after animation and placement). Drawing is
// immediate-mode OpenGL, one batch of triangles per material.
#include <cstdint>

#include "engine/render/GLCalls.h"
#include "engine/render/Math.h"
#include "engine/resources/Surface.h"
#include "engine/scene/Octree.h"

class CMessageManager;
class CMemoryManager;
class CFileManager;
class CTimer;
class CShaderManager;
class CFile;

// The fixed-function calls that drawing a model makes, behind a small
// interface, so that the drawing order can be checked without a rendering
// context. GetModelCalls hands out the real ones, which act on the current
// context. The line calls of CGLCalls draw the octree's boxes.
class CModelCalls : public CGLCalls {
 public:
  virtual void Colour4(const float* rgba) = 0;  // glColor4fv
  virtual void Colour3(float r, float g, float b) = 0;
  virtual void BeginTriangles() = 0;
  virtual void Normal(const SVector3& normal) = 0;
  virtual void TexCoord(const SVector2& coordinate) = 0;
  // glPolygonMode of both sides: lines or filled.
  virtual void PolygonMode(bool lines) = 0;
};

CModelCalls& GetModelCalls();

// The twelve render flags of one model slot, all 0 when the manager starts.
struct SModelOptions {
  uint8_t hidden;         // neither drawn nor shown by the debug views
  uint8_t rotationView;   // culled and drawn with the view without the camera's translation
  uint8_t twoSided;       // drawn twice, with both front-face windings
  uint8_t noCulling;      // back-face culling off while drawn
  uint8_t unlit;          // lighting off while drawn
  uint8_t noDepthTest;    // depth test off while drawn
  uint8_t noDepthWrite;   // depth writes off while drawn
  uint8_t polygonOffset;  // polygon offset fill, factor -1, units 1, while drawn
  uint8_t unused8;
  uint8_t unused9;
  uint8_t transparent;  // drawn in the sorted transparent pass
  uint8_t sortedFaces;  // faces drawn in pairs, farthest pair first
};
static_assert(sizeof(SModelOptions) == 12, "twelve one-byte flags");

// One triangle: three vertex indices, then three texture-coordinate indices.
struct SModelFace {
  uint32_t vertex[3];
  uint32_t texCoord[3];
};
static_assert(sizeof(SModelFace) == 24, "a face is 24 bytes in the file");

// The faces of one material: first, first + 1, ... first + count - 1.
struct SMaterialRange {
  uint32_t first;
  uint32_t count;
};
static_assert(sizeof(SMaterialRange) == 8, "a material range is 8 bytes in the file");

// The 17 bytes that begin a model file.
struct SModelHeader {
  uint32_t fileSize;  // the size of the whole file
  char magic[6];      // "OVMLF" (five characters in the file, no terminator)
  uint32_t version;   // 112
  uint32_t flags;     // bit 0: vertex-animated
};

class CModel {
 public:
  static constexpr uint32_t kVersion = 112;
  static constexpr const char* kMagic = "OVMLF";
  static constexpr int32_t kHeaderSize = 17;
  static constexpr uint32_t kAnimatedFlag = 1;
  static constexpr int kNameSize = 258;
  static constexpr int kPathSize = 256;
  // More materials than shaders there are could never be drawn.
  static constexpr uint32_t kMaxMaterials = 2048;
  static constexpr const char* kFolder = "Data\\Models\\";

  CModel() = default;
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  // Reads "Data\Models\<fileName>" and its surface file. False after an
  // error line; the model is then empty.
  bool Load(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
            CShaderManager* shaders, const COctreeBuilder* octreeBuilder, const char* fileName);
  // The same on a file that is open already; name is the model's name in the
  // messages, surfacePath the surface file read through the file manager.
  // Without a shader manager the materials get "empty" surfaces and no
  // shaders.
  bool LoadFrom(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                CShaderManager* shaders, const COctreeBuilder* octreeBuilder, CFile& file, const char* name,
                const char* surfacePath);
  // A copy of the source with shaders of its own; named "Copy of "<name>" model".
  bool CopyFrom(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                CShaderManager* shaders, const COctreeBuilder* octreeBuilder, const CModel& source);
  // Frees the shaders and gives every array back; the model is then empty.
  void Reset();

  // Once a frame: visibility through the octree, the animation and the world
  // positions, normals and centre. Allocates nothing.
  void Update(const CFrustum& frustum);
  // One batch of triangles per material, or the faces in pairs, farthest pair
  // from the camera first. Allocates nothing.
  void Draw(const SVector3& cameraPosition, bool sortedFaces);
  // Debug views.
  void DrawFaceEdges();
  void DrawFaceNormals();
  void DrawOctreeNodes();

  void SetFramesPerSecond(float framesPerSecond) { m_framesPerSecond = framesPerSecond; }
  void SetColour(float r, float g, float b, float a) { m_colour = SVector4(r, g, b, a); }
  // transform = transform * matrix: the new matrix acts first on model-space points.
  void ApplyTransform(const SMatrix4& matrix);
  void SaveBaseTransform() { m_baseTransform = m_transform; }
  void RestoreBaseTransform();
  const SVector3& GetCentre() const { return m_centre; }

  // Where the drawing calls go; none means the real OpenGL.
  void SetCalls(CModelCalls* calls) { m_calls = calls; }

  // Read access for the manager, the renderer, tools and tests.
  bool IsEmpty() const { return m_empty; }
  const char* GetName() const { return m_name; }
  const SModelHeader& GetHeader() const { return m_header; }
  bool IsAnimated() const { return (m_header.flags & kAnimatedFlag) != 0; }
  uint32_t GetFaceCount() const { return m_faceCount; }
  uint32_t GetVertexCount() const { return m_vertexCount; }
  uint32_t GetMaterialCount() const { return m_materialCount; }
  uint32_t GetTexCoordCount() const { return m_texCoordCount; }
  uint32_t GetExtraCount() const { return m_extraCount; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  float GetFramesPerSecond() const { return m_framesPerSecond; }
  const SModelFace* GetFaces() const { return m_faces; }
  const SVector3* GetVertexFrames() const { return m_vertexFrames; }
  const SMaterialRange* GetMaterialRanges() const { return m_materialRanges; }
  const SVector2* GetTexCoords() const { return m_texCoords; }
  const uint8_t* GetExtraBlock() const { return m_extraBlock; }
  const SSurface* GetSurfaces() const { return m_surfaces; }
  const int32_t* GetSurfaceHandles() const { return m_surfaceHandles; }
  const SVector3* GetCurrentVertices() const { return m_currentVertices; }
  const SVector3* GetFaceNormals() const { return m_faceNormals; }
  const uint8_t* GetFaceVisible() const { return m_faceVisible; }
  int32_t GetVisibleNodeCount() const { return m_visibleNodeCount; }
  const SMatrix4& GetTransform() const { return m_transform; }
  const COctree& GetOctree() const { return m_octree; }
  const SVector4& GetColour() const { return m_colour; }
  bool IsPlaying() const { return m_playing; }
  float GetTime() const { return m_time; }

 private:
  void Store(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
             CShaderManager* shaders, const COctreeBuilder* octreeBuilder);
  // Header, counts and arrays; false after the error line. File errors are
  // thrown by the file.
  bool ReadGeometry(CFile& file, const char* name);
  // The error line of a file that does not hold what its header says.
  bool RefuseFormat(const char* name);
  void AllocateArrays();
  void Finish(const CModel* source);
  void PlaceVertices(const SVector3* modelVertices);
  void DrawFaceCorners(uint32_t face, CModelCalls& gl) const;
  CModelCalls& Calls() const;

  friend class CModelManager;  // builds the internal cube

  int32_t* m_faceSurface = nullptr;
  float* m_faceDistance = nullptr;
  uint32_t* m_facePairs = nullptr;
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CFileManager* m_files = nullptr;
  CTimer* m_timer = nullptr;
  CShaderManager* m_shaders = nullptr;
  const COctreeBuilder* m_octreeBuilder = nullptr;
  bool m_empty = true;
  SModelHeader m_header = {};
  char m_name[kNameSize] = "Generated Model";
  uint32_t m_faceCount = 0;
  uint32_t m_vertexCount = 0;
  uint32_t m_materialCount = 0;
  uint32_t m_texCoordCount = 0;
  uint32_t m_extraCount = 0;
  uint32_t m_frameCount = 0;
  float m_framesPerSecond = 0.0f;
  SModelFace* m_faces = nullptr;
  SVector3* m_vertexFrames = nullptr;
  SMaterialRange* m_materialRanges = nullptr;
  SVector2* m_texCoords = nullptr;
  uint8_t* m_extraBlock = nullptr;
  SSurface* m_surfaces = nullptr;
  SVector3* m_faceNormals = nullptr;
  bool m_transformChanged = false;
  SMatrix4 m_transform = SMatrix4::Identity();
  SMatrix4 m_baseTransform = SMatrix4::Identity();
  SVector3 m_centre;
  COctree m_octree;
  int32_t* m_surfaceHandles = nullptr;
  SVector3* m_currentVertices = nullptr;
  bool m_playing = true;
  float m_time = 0.0f;
  SVector4 m_colour = SVector4(1.0f, 1.0f, 1.0f, 1.0f);
  int32_t m_visibleNodeCount = 0;
  int32_t* m_visibleNodes = nullptr;
  uint8_t* m_faceVisible = nullptr;
  CModelCalls* m_calls = nullptr;
};
