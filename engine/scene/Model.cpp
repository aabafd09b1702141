// Model files: reading, copying, the per-frame update and drawing.
#include "engine/scene/Model.h"

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Exceptions.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Timer.h"
#include "engine/render/OpenGLCalls.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/ShaderManager.h"
#include "shared/base/LittleEndian.h"

namespace {

// Only the calls particular to models are defined here; Begin, Vertex and End come from the
// TOpenGLCalls base. They act on the current context.
class COpenGLModelCalls final : public TOpenGLCalls<CModelCalls> {
 public:
  void Colour4(const float* rgba) override { glColor4fv(rgba); }
  void Colour3(float r, float g, float b) override { glColor3f(r, g, b); }
  void BeginTriangles() override { glBegin(GL_TRIANGLES); }
  void Normal(const SVector3& normal) override { glNormal3f(normal.x, normal.y, normal.z); }
  void TexCoord(const SVector2& coordinate) override { glTexCoord2f(coordinate.x, coordinate.y); }
  void PolygonMode(bool lines) override { glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL); }
};

// Going through single bytes gives the same value on little-endian and big-endian machines.
uint32_t ReadU32(CFile& file) {
  unsigned char bytes[4];
  file.Read(bytes, 4);
  return le::GetU32(bytes);
}

float ReadFloat(CFile& file) {
  return std::bit_cast<float>(ReadU32(file));
}

// Reads count 32-bit little-endian words straight into their array.
void ReadWords(CFile& file, void* destination, uint64_t bytes) {
  // On a little-endian machine the bytes are already right as read; a big-endian one turns each
  // word round in place. The size is given in bytes, hence the division by 4.
  file.Read(destination, static_cast<int32_t>(bytes));
  if constexpr (std::endian::native == std::endian::big) {
    auto* words = static_cast<uint32_t*>(destination);
    for (uint64_t i = 0; i < bytes / 4; ++i)
      words[i] = le::GetU32(reinterpret_cast<unsigned char*>(&words[i]));
  }
}

// total += count * unit, false when that passes limit.
bool AddBytes(uint64_t& total, uint64_t count, uint64_t unit, uint64_t limit) {
  // Dividing the room left, instead of multiplying the count, cannot overflow. With total 90,
  // limit 100 and unit 24 the room is 10 / 24 = 0 units, so a count of 1 is refused. The min keeps
  // the subtraction from wrapping when total is already past the limit.
  if (unit != 0 && count > (limit - std::min(total, limit)) / unit) return false;
  total += count * unit;
  return total <= limit;
}

// No constructors run here, so the caller has to fill the elements before reading them. The size
// is narrowed to 32 bits, so counts must be bounded beforehand, as ReadGeometry does against the
// file size.
template <typename T>
T* AllocateArray(CMemoryManager* memory, uint64_t count) {
  return static_cast<T*>(memory->Allocate(static_cast<int32_t>(count * sizeof(T)), false));
}

// Takes the pointer by reference and clears it, so freeing the same member again does nothing.
template <typename T>
void FreeArray(CMemoryManager* memory, T*& array) {
  if (array && memory) memory->Free(array);
  array = nullptr;
}

// Farthest first; a distance that is not a number counts as nearest, and
// equal distances keep the order of the faces.
struct SFartherPair {
  const float* distance;
  bool operator()(uint32_t a, uint32_t b) const {
    // Comparisons with NaN are all false, which would break the consistent ordering std::sort
    // requires; minus infinity gives such a face a definite place at the end.
    const float da = std::isnan(distance[a]) ? -INFINITY : distance[a];
    const float db = std::isnan(distance[b]) ? -INFINITY : distance[b];
    if (da != db) return da > db;
    // std::sort is not stable, so the index decides between equal distances and the order does not
    // flicker from frame to frame.
    return a < b;
  }
};

}  // namespace

CModelCalls& GetModelCalls() {
  static COpenGLModelCalls calls;
  return calls;
}

CModelCalls& CModel::Calls() const {
  return m_calls ? *m_calls : GetModelCalls();
}

// Keeps borrowed pointers only. Call it after Reset, never before: Reset returns shaders and
// arrays through the managers stored earlier.
void CModel::Store(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                   CShaderManager* shaders, const COctreeBuilder* octreeBuilder) {
  m_messages = messages;
  m_memory = memory;
  m_files = files;
  m_timer = timer;
  m_shaders = shaders;
  m_octreeBuilder = octreeBuilder;
}

// Builds the two paths and opens the model file, then leaves the reading to LoadFrom, which resets
// and stores the managers again.
bool CModel::Load(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                  CShaderManager* shaders, const COctreeBuilder* octreeBuilder, const char* fileName) {
  Reset();
  Store(messages, memory, files, timer, shaders, octreeBuilder);
  if (!fileName) fileName = "";

  // The path must fit its buffer whole: a cut name would open another file.
  char path[kPathSize];
  // snprintf returns the length the whole text would have had, so a result of 256 or more means it
  // was cut. The folder takes 12 characters, which leaves 243 for the file name.
  const int length = std::snprintf(path, sizeof(path), "%s%s", kFolder, fileName);
  if (length < 0 || length >= kPathSize) {
    if (messages) messages->Error("Failed to open \"%s\" model file: the name is too long", fileName);
    return false;
  }
  char surfacePath[kPathSize];
  std::memcpy(surfacePath, path, sizeof(path));
  // Overwrites the last three characters, so the name is expected to end in a three-letter
  // extension: "box.abc" leads to "box.srf".
  std::memcpy(surfacePath + length - 3, "srf", 3);

  CFile file;
  try {
    // Thrown so that a missing manager takes the same reporting and clean-up path as a file that
    // fails to open.
    if (!files)
      throw MakeExceptionRecord<SFileErrorExceptionStruct>("Failed to open model file: no file manager");
    files->OpenFile(file, path, CFileCore::kModeRead, true);
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
    Reset();
    return false;
  }
  return LoadFrom(messages, memory, files, timer, shaders, octreeBuilder, file, fileName, surfacePath);
}

// Runs in a fixed order: geometry first, because it gives the material count and allocates
// m_surfaces; then the surfaces; then Finish, which makes shaders from them.
bool CModel::LoadFrom(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                      CShaderManager* shaders, const COctreeBuilder* octreeBuilder, CFile& file,
                      const char* name, const char* surfacePath) {
  Reset();
  Store(messages, memory, files, timer, shaders, octreeBuilder);
  if (!name) name = "";
  std::snprintf(m_name, sizeof(m_name), "%.255s", name);

  bool read = false;
  try {
    read = ReadGeometry(file, name);
  } catch (const SFileErrorExceptionStruct& error) {
    if (messages) messages->Error("%s", error.message);
  }
  // Reached after success, a refused format and a caught file error alike, so the caller gets the
  // file back closed in these cases.
  file.Close();
  // ReadGeometry may stop with counts set or arrays half filled; Reset clears both. The error line
  // has been written by then.
  if (!read) {
    Reset();
    return false;
  }

  const int required = static_cast<int>(m_materialCount);
  // m_surfaces has room for exactly this many records, one per material.
  if (shaders && surfacePath) {
    shaders->LoadSurfaces(surfacePath, required, m_surfaces);
  } else {
    for (int i = 0; i < required; ++i) MakeDefaultSurfaceRecord("empty", m_surfaces[i]);
  }
  Finish(nullptr);
  return true;
}

// Returns false so that a check can report and leave in one statement.
bool CModel::RefuseFormat(const char* name) {
  if (m_messages) m_messages->Error("Incorrect %s file format", name);
  return false;
}

// Nothing read from the file is used as a size or an index before it is checked: header, counts,
// total size, then the arrays, and last the indices inside them.
bool CModel::ReadGeometry(CFile& file, const char* name) {
  // The fields are packed at offsets 0, 4, 9 and 13, which does not match the padded layout of
  // SModelHeader, so they are picked out of raw bytes one at a time.
  unsigned char raw[kHeaderSize];
  file.Read(raw, kHeaderSize);
  m_header.fileSize = le::GetU32(raw);
  std::memcpy(m_header.magic, raw + 4, 5);
  m_header.magic[5] = 0;
  m_header.version = le::GetU32(raw + 9);
  m_header.flags = le::GetU32(raw + 13);

  const uint64_t size = static_cast<uint64_t>(file.GetSize());
  // The size stored in the header must equal the real one, which catches a file that was cut short
  // or extended.
  if (std::memcmp(m_header.magic, kMagic, 5) != 0 || m_header.fileSize != size) return RefuseFormat(name);
  if (m_header.version != kVersion) {
    if (m_messages)
      m_messages->Error("Incorrect %s format version, current is %d", name, static_cast<int>(kVersion));
    return false;
  }

  m_faceCount = ReadU32(file);
  m_vertexCount = ReadU32(file);
  m_materialCount = ReadU32(file);
  m_texCoordCount = ReadU32(file);
  // Depends on the flags parsed above. Only animated files carry the next three words, so the
  // arrays begin at byte 45 in those and at byte 33 in still ones.
  const bool animated = IsAnimated();
  if (animated) {
    m_extraCount = ReadU32(file);
    m_frameCount = ReadU32(file);
    m_framesPerSecond = ReadFloat(file);
  } else {
    // A still model counts as one frame, so the frame arithmetic below and in AllocateArrays
    // serves both kinds.
    m_extraCount = 0;
    m_frameCount = 1;
    m_framesPerSecond = 0.0f;
  }

  // Every array must fit the file before anything is allocated.
  if (m_frameCount == 0 || m_materialCount > kMaxMaterials) return RefuseFormat(name);
  // Adds up the arrays from the current position on. In a still file, 12 faces, 8 vertices and one
  // material need 33 + 288 + 96 + 8 = 425 bytes before the texture coordinates. Bytes left over at
  // the end are accepted.
  uint64_t needed = static_cast<uint64_t>(file.GetPosition());
  // The number of stored positions, 12 bytes each. The product of two 32-bit counts always fits in
  // 64 bits.
  const uint64_t frameWords = static_cast<uint64_t>(m_frameCount) * m_vertexCount;
  if (!AddBytes(needed, m_faceCount, sizeof(SModelFace), size) || !AddBytes(needed, frameWords, 12, size) ||
      !AddBytes(needed, m_materialCount, sizeof(SMaterialRange), size) ||
      !AddBytes(needed, m_texCoordCount, sizeof(SVector2), size) || !AddBytes(needed, m_extraCount, 8, size))
    return RefuseFormat(name);

  AllocateArrays();
  // The arrays follow each other in the file without offsets, so these reads must keep this order.
  ReadWords(file, m_faces, static_cast<uint64_t>(m_faceCount) * sizeof(SModelFace));
  ReadWords(file, m_vertexFrames, frameWords * 12);
  ReadWords(file, m_materialRanges, static_cast<uint64_t>(m_materialCount) * sizeof(SMaterialRange));
  ReadWords(file, m_texCoords, static_cast<uint64_t>(m_texCoordCount) * sizeof(SVector2));
  if (animated) file.Read(m_extraBlock, static_cast<int32_t>(m_extraCount * 8));

  // Drawing reads the arrays through these indices and ranges.
  for (uint32_t i = 0; i < m_faceCount; ++i) {
    const SModelFace& face = m_faces[i];
    for (int k = 0; k < 3; ++k)
      if (face.vertex[k] >= m_vertexCount || face.texCoord[k] >= m_texCoordCount) return RefuseFormat(name);
  }
  for (uint32_t i = 0; i < m_materialCount; ++i) {
    const SMaterialRange& range = m_materialRanges[i];
    // Added in 64 bits: first 4294967295 with count 2 would wrap to 1 in 32 bits and pass.
    if (static_cast<uint64_t>(range.first) + range.count > m_faceCount) return RefuseFormat(name);
  }
  return true;
}

// Sizes come from the counts and the animated flag, so ReadGeometry and CopyFrom set both before
// calling. An array added here also has to be freed in Reset.
void CModel::AllocateArrays() {
  const uint64_t faces = m_faceCount;
  m_faceSurface = AllocateArray<int32_t>(m_memory, faces);
  m_faceDistance = AllocateArray<float>(m_memory, faces);
  m_facePairs = AllocateArray<uint32_t>(m_memory, faces);
  // The leaf list holds at least the root of a model without faces.
  m_visibleNodes = AllocateArray<int32_t>(m_memory, std::max<uint64_t>(faces, 1));
  m_faces = AllocateArray<SModelFace>(m_memory, faces);
  m_vertexFrames = AllocateArray<SVector3>(m_memory, static_cast<uint64_t>(m_frameCount) * m_vertexCount);
  m_currentVertices = AllocateArray<SVector3>(m_memory, m_vertexCount);
  m_materialRanges = AllocateArray<SMaterialRange>(m_memory, m_materialCount);
  m_texCoords = AllocateArray<SVector2>(m_memory, m_texCoordCount);
  m_surfaces = AllocateArray<SSurface>(m_memory, m_materialCount);
  m_surfaceHandles = AllocateArray<int32_t>(m_memory, m_materialCount);
  m_faceVisible = AllocateArray<uint8_t>(m_memory, faces);
  m_faceNormals = AllocateArray<SVector3>(m_memory, faces);
  if (IsAnimated()) m_extraBlock = AllocateArray<uint8_t>(m_memory, static_cast<uint64_t>(m_extraCount) * 8);
  // -1 means no shader. If the load fails before Finish, Reset finds no handle to free.
  for (uint32_t i = 0; i < m_materialCount; ++i) m_surfaceHandles[i] = -1;
  std::memset(m_faceVisible, 0, m_faceCount);
  m_visibleNodeCount = 0;
  // From here on the model owns arrays, and Reset frees them only while this is false.
  m_empty = false;
  // Makes the first Update place the vertices and compute the normals and the centre, which hold
  // nothing useful until then.
  m_transformChanged = true;
}

// The last step of loading and of copying, run once geometry and surfaces are in place. A null
// source means the octree has to be built; otherwise the source's finished tree is copied.
void CModel::Finish(const CModel* source) {
  if (source) {
    m_octree.CopyFrom(m_messages, m_memory, source->m_octree);
    // The boxes follow this model's own placement, not the source's.
    m_octree.SetTransform(m_transform);
  } else if (m_octreeBuilder) {
    m_octreeBuilder->BuildOctree(m_octree, static_cast<int32_t>(m_faceCount),
                                 static_cast<int32_t>(m_vertexCount), m_vertexFrames);
  } else {
    // No shared builder was given, so a temporary one works with this model's managers.
    COctreeBuilder builder;
    builder.Initialise(m_messages, m_memory);
    builder.BuildOctree(m_octree, static_cast<int32_t>(m_faceCount), static_cast<int32_t>(m_vertexCount),
                        m_vertexFrames);
  }
  // The first frame in model space stands in until Update runs.
  for (uint32_t i = 0; i < m_vertexCount; ++i) m_currentVertices[i] = m_vertexFrames[i];
  // Each model asks for its own handles, and Reset gives each of them back once.
  for (uint32_t i = 0; i < m_materialCount; ++i)
    m_surfaceHandles[i] = m_shaders ? m_shaders->CreateShader(m_surfaces[i]) : -1;
}

bool CModel::CopyFrom(CMessageManager* messages, CMemoryManager* memory, CFileManager* files, CTimer* timer,
                      CShaderManager* shaders, const COctreeBuilder* octreeBuilder, const CModel& source) {
  // Reset would destroy the source before it could be copied, so a self-copy changes nothing and
  // only tells whether there is a model.
  if (&source == this) return !m_empty;
  Reset();
  Store(messages, memory, files, timer, shaders, octreeBuilder);
  // Formatted whole, then cut at 255 characters.
  char text[2 * kNameSize];
  std::snprintf(text, sizeof(text), "Copy of \"%s\" model", source.m_name);
  std::snprintf(m_name, sizeof(m_name), "%.255s", text);
  // Copying an empty model fails, but the new name stays.
  if (source.m_empty) return false;

  // The header goes first because AllocateArrays reads the animated flag from it. Placement,
  // colour and clock are not copied; they keep the defaults from Reset.
  m_header = source.m_header;
  m_faceCount = source.m_faceCount;
  m_vertexCount = source.m_vertexCount;
  m_materialCount = source.m_materialCount;
  m_texCoordCount = source.m_texCoordCount;
  m_extraCount = source.m_extraCount;
  m_frameCount = source.m_frameCount;
  m_framesPerSecond = source.m_framesPerSecond;
  AllocateArrays();
  std::memcpy(m_faces, source.m_faces, m_faceCount * sizeof(SModelFace));
  std::memcpy(m_vertexFrames, source.m_vertexFrames,
              static_cast<size_t>(m_frameCount) * m_vertexCount * sizeof(SVector3));
  std::memcpy(m_materialRanges, source.m_materialRanges, m_materialCount * sizeof(SMaterialRange));
  std::memcpy(m_texCoords, source.m_texCoords, m_texCoordCount * sizeof(SVector2));
  if (IsAnimated() && m_extraCount) std::memcpy(m_extraBlock, source.m_extraBlock, m_extraCount * 8u);
  std::memcpy(m_surfaces, source.m_surfaces, m_materialCount * sizeof(SSurface));
  // Creates separate shaders from the copied surfaces. Copying the handles instead would make both
  // models free the same ones.
  Finish(&source);
  return true;
}

// Leaves the manager pointers and the drawing calls as they are, and can be called on an empty
// model.
void CModel::Reset() {
  // Has to run before the counts are zeroed and the handle array is freed, since it needs both.
  if (!m_empty && m_shaders && m_surfaceHandles) {
    for (uint32_t i = 0; i < m_materialCount; ++i)
      if (m_surfaceHandles[i] >= 0) m_shaders->FreeShader(m_surfaceHandles[i]);
  }
  m_faceCount = m_vertexCount = m_materialCount = m_texCoordCount = m_extraCount = m_frameCount = 0;
  m_framesPerSecond = 0.0f;
  m_transform = SMatrix4::Identity();
  m_baseTransform = SMatrix4::Identity();
  m_playing = true;
  m_time = 0.0f;
  std::snprintf(m_name, sizeof(m_name), "%s", "Generated Model");
  m_colour = SVector4(1.0f, 1.0f, 1.0f, 1.0f);
  m_visibleNodeCount = 0;
  // The octree's storage goes back with the model's, so a slot loaded again
  // does not keep the old tree.
  m_octree.Release();
  // An empty model owns no arrays, but the name, clock and transforms above are restored for it
  // too.
  if (m_empty) return;

  FreeArray(m_memory, m_faceSurface);
  FreeArray(m_memory, m_faceDistance);
  FreeArray(m_memory, m_facePairs);
  FreeArray(m_memory, m_visibleNodes);
  FreeArray(m_memory, m_faces);
  FreeArray(m_memory, m_vertexFrames);
  FreeArray(m_memory, m_currentVertices);
  FreeArray(m_memory, m_materialRanges);
  FreeArray(m_memory, m_texCoords);
  FreeArray(m_memory, m_surfaces);
  FreeArray(m_memory, m_surfaceHandles);
  FreeArray(m_memory, m_faceVisible);
  FreeArray(m_memory, m_faceNormals);
  FreeArray(m_memory, m_extraBlock);
  m_centre = SVector3();
  m_empty = true;
}

// The vertices are not moved here: the flag leaves that to the next Update, however many matrices
// are applied before it.
void CModel::ApplyTransform(const SMatrix4& matrix) {
  m_transform = SMatrix4::Concatenate(m_transform, matrix);
  m_transformChanged = true;
  // The octree must get each new transform as well, or faces would be culled by the old placement.
  m_octree.SetTransform(m_transform);
}

// Goes back to the identity if no base was saved since the last Reset.
void CModel::RestoreBaseTransform() {
  m_transform = m_baseTransform;
  m_transformChanged = true;
  m_octree.SetTransform(m_transform);
}

// modelVertices may be m_currentVertices itself, as in animation, because each point is read
// before it is overwritten. The centre is the mean of the placed vertices, and a model without
// vertices avoids the division by zero.
void CModel::PlaceVertices(const SVector3* modelVertices) {
  SVector3 sum;
  for (uint32_t i = 0; i < m_vertexCount; ++i) {
    m_currentVertices[i] = m_transform.TransformPoint(modelVertices[i]);
    sum += m_currentVertices[i];
  }
  m_centre = m_vertexCount ? sum.Divide(static_cast<float>(m_vertexCount)) : SVector3();
  for (uint32_t i = 0; i < m_faceCount; ++i) {
    const SModelFace& face = m_faces[i];
    const SVector3& p0 = m_currentVertices[face.vertex[0]];
    const SVector3& p1 = m_currentVertices[face.vertex[1]];
    const SVector3& p2 = m_currentVertices[face.vertex[2]];
    // Taken from the placed corners, so the normal is in world space and its side follows the
    // winding: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    m_faceNormals[i] = (p1 - p0).Cross(p2 - p0).Normalised();
  }
}

void CModel::Update(const CFrustum& frustum) {
  if (m_empty) return;

  // Visibility: the faces of the leaves inside the view.
  const int32_t capacity = static_cast<int32_t>(std::max<uint32_t>(m_faceCount, 1));
  // The capacity equals the length AllocateArrays gave m_visibleNodes, at least 1 even without
  // faces.
  m_octree.CollectVisibleLeaves(frustum, capacity, m_visibleNodeCount, m_visibleNodes);
  // Flags from the previous frame are dropped first. Since a face has one flag, it is drawn once
  // even if several visible leaves list it.
  std::memset(m_faceVisible, 0, m_faceCount);
  const SOctreeNode* nodes = m_octree.GetNodes();
  const int32_t* faceIndex = m_octree.GetFaceIndex();
  const int32_t indexCount = m_octree.GetFaceIndexCount();
  for (int32_t v = 0; v < m_visibleNodeCount; ++v) {
    const SOctreeNode& node = nodes[m_visibleNodes[v]];
    // Clamps the leaf's run to the index list: first index 8 with 5 faces in a list of 10 covers
    // entries 8 and 9 only.
    const int32_t end = std::min(indexCount, node.firstIndex + node.faceCount);
    for (int32_t k = std::max(node.firstIndex, 0); k < end; ++k) {
      const int32_t face = faceIndex[k];
      if (face >= 0 && static_cast<uint32_t>(face) < m_faceCount) m_faceVisible[face] = 1;
    }
  }

  if (IsAnimated() && m_playing) {
    if (m_timer) m_time += m_timer->GetFrameTime();
    const float fps = m_framesPerSecond;
    const float frames = static_cast<float>(m_frameCount);
    uint32_t f = 0;
    uint32_t next = 0;
    float frac = 0.0f;
    if (fps > 0.0f && std::isfinite(fps) && std::isfinite(m_time)) {
      // Whole loops come off the clock and the remainder stays, so playback
      // loops without a jump (backwards too, at a negative engine speed).
      float product = m_time * fps;
      // At 10 frames per second and 20 frames, time 4.5 gives product 45, so two loops of 2
      // seconds come off and 0.5 remains. Time -0.5 gives -5, whose floor is -1 loop, and the
      // clock becomes 1.5. Rounding can leave the product just outside, hence the further passes.
      for (int pass = 0; pass < 4 && (product >= frames || product < 0.0f); ++pass) {
        m_time -= std::floor(product / frames) * (frames / fps);
        product = m_time * fps;
      }
      // Written as negated comparisons so that NaN is caught too, and the clock restarts at 0.
      if (!(product >= 0.0f) || !(product < frames)) {
        m_time = 0.0f;
        product = 0.0f;
      }
      // The min guards the index, because a very large frame count can be rounded up when
      // converted to float.
      f = std::min(static_cast<uint32_t>(product), m_frameCount - 1);
      // The last frame blends into the first, which closes the loop.
      next = f + 1 == m_frameCount ? 0 : f + 1;
      // At 10 frames per second and time 0.57, f is 5 and frac is (0.57 - 0.5) * 10 = 0.7, so the
      // pose is 70% of the way to frame 6.
      frac = (m_time - static_cast<float>(f) / fps) * fps;
      // std::clamp lets NaN through, so that is tested first; the clamp then removes small
      // rounding errors.
      frac = std::isnan(frac) ? 0.0f : std::clamp(frac, 0.0f, 1.0f);
    } else {
      // Without a usable rate the model holds its first frame.
      m_time = std::isfinite(m_time) ? m_time : 0.0f;
    }
    const SVector3* a = m_vertexFrames + static_cast<size_t>(f) * m_vertexCount;
    const SVector3* b = m_vertexFrames + static_cast<size_t>(next) * m_vertexCount;
    // Holds model-space positions for a moment; PlaceVertices then turns them into world space in
    // place.
    for (uint32_t i = 0; i < m_vertexCount; ++i) m_currentVertices[i] = a[i] + (b[i] - a[i]) * frac;
    PlaceVertices(m_currentVertices);
  } else if (m_transformChanged) {
    // Starts from the stored vertices, not the current ones, so repeated placements do not pile
    // up.
    PlaceVertices(m_vertexFrames);
    m_transformChanged = false;
  }
}

// The texture coordinate goes before its vertex, because glVertex takes the coordinate current at
// that moment. The caller must have begun the triangles.
void CModel::DrawFaceCorners(uint32_t face, CModelCalls& gl) const {
  const SModelFace& f = m_faces[face];
  for (int k = 0; k < 3; ++k) {
    gl.TexCoord(m_texCoords[f.texCoord[k]]);
    gl.Vertex(m_currentVertices[f.vertex[k]]);
  }
}

// Relies on the visibility flags, world positions and normals left by the last Update.
void CModel::Draw(const SVector3& cameraPosition, bool sortedFaces) {
  if (m_empty) return;
  CModelCalls& gl = Calls();
  gl.Colour4(m_colour.Data());

  if (!sortedFaces) {
    for (uint32_t i = 0; i < m_materialCount; ++i) {
      // Bound before the triangles begin, since OpenGL does not allow texture and state changes
      // between glBegin and glEnd.
      if (m_shaders && m_surfaceHandles[i] >= 0) m_shaders->BindShader(m_surfaceHandles[i]);
      gl.BeginTriangles();
      const SMaterialRange& range = m_materialRanges[i];
      for (uint32_t j = range.first; j < range.first + range.count; ++j) {
        if (!m_faceVisible[j]) continue;
        // One normal per face: it stays current for all three corners, which gives flat shading.
        gl.Normal(m_faceNormals[j]);
        DrawFaceCorners(j, gl);
      }
      gl.End();
      if (m_shaders) m_shaders->Unbind();
    }
    return;
  }

  // Faces in pairs (each pair normally one quad), farthest pair first. The
  // distance is taken to the face as it stands in the world.
  for (uint32_t i = 0; i < m_faceCount; ++i) {
    const SModelFace& face = m_faces[i];
    const SVector3 centre = (m_currentVertices[face.vertex[0]] + m_currentVertices[face.vertex[1]] +
                             m_currentVertices[face.vertex[2]])
                                .Scale(1.0f / 3.0f);
    m_faceDistance[i] = (cameraPosition - centre).Length();
    // Faces 0 and 1 form the first pair, 2 and 3 the second; a pair is known by its even first
    // face.
    if (i % 2 == 0) m_facePairs[i / 2] = i;
    // A face outside every material range keeps -1 and binds no shader.
    m_faceSurface[i] = -1;
  }
  for (uint32_t i = 0; i < m_materialCount; ++i) {
    const SMaterialRange& range = m_materialRanges[i];
    // Sorting breaks up the material runs, so each face needs its own handle at hand. Where ranges
    // overlap, the later material wins.
    for (uint32_t j = range.first; j < range.first + range.count; ++j) m_faceSurface[j] = m_surfaceHandles[i];
  }
  const uint32_t pairCount = m_faceCount / 2;
  // A pair is placed by the distance of its first face: faces 0, 2 and 4 at distances 3, 9 and 5
  // are drawn as 2, 4, 0.
  std::sort(m_facePairs, m_facePairs + pairCount, SFartherPair{m_faceDistance});
  for (uint32_t p = 0; p < pairCount; ++p) {
    for (uint32_t j = m_facePairs[p]; j < m_facePairs[p] + 2; ++j) {
      if (m_shaders && m_faceSurface[j] >= 0) m_shaders->BindShader(m_faceSurface[j]);
      gl.BeginTriangles();
      if (m_faceVisible[j]) DrawFaceCorners(j, gl);
      gl.End();
      if (m_shaders) m_shaders->Unbind();
    }
  }
}

// Shows all faces, whether or not Update marked them visible.
void CModel::DrawFaceEdges() {
  if (m_empty) return;
  CModelCalls& gl = Calls();
  gl.Colour3(1.0f, 1.0f, 1.0f);
  gl.PolygonMode(true);
  gl.BeginTriangles();
  for (uint32_t i = 0; i < m_faceCount; ++i)
    for (int k = 0; k < 3; ++k) gl.Vertex(m_currentVertices[m_faces[i].vertex[k]]);
  gl.End();
  // Polygon mode is context state and would turn later drawing into wireframe if it stayed on
  // lines.
  gl.PolygonMode(false);
}

void CModel::DrawFaceNormals() {
  if (m_empty) return;
  CModelCalls& gl = Calls();
  gl.Begin(CGLCalls::Lines_);
  for (uint32_t i = 0; i < m_faceCount; ++i) {
    const SModelFace& face = m_faces[i];
    const SVector3& p0 = m_currentVertices[face.vertex[0]];
    const SVector3& p1 = m_currentVertices[face.vertex[1]];
    const SVector3& p2 = m_currentVertices[face.vertex[2]];
    const SVector3 centre = (p0 + p1 + p2).Scale(1.0f / 3.0f);
    // Both differences are reversed compared with PlaceVertices, and the two signs cancel, so the
    // line points the same way as the stored normal.
    SVector3 normal = (p0 - p1).Cross(p0 - p2);
    // The cross product's length grows with the face's area; a fixed length makes all the lines
    // equally long.
    normal.SetLength(0.1f);
    gl.Vertex(centre);
    gl.Vertex(centre + normal);
  }
  gl.End();
  gl.Colour3(1.0f, 1.0f, 1.0f);
}

void CModel::DrawOctreeNodes() {
  if (m_empty) return;
  CModelCalls& gl = Calls();
  gl.Colour3(1.0f, 1.0f, 1.0f);
  gl.Colour3(1.0f, 1.0f, 1.0f);
  // The octree draws through the model's own calls, which it can take because CModelCalls extends
  // CGLCalls.
  m_octree.DrawNodes(gl);
}
