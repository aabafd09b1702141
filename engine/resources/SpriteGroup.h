#pragma once
// Sprite groups: batches of camera-facing textured squares that share one
// shader. The particle systems keep their particles in them; every frame the
// group manager turns each group's sprite centres into four world-space
// corners that face the current camera, and the render passes draw them.
#include <cstdint>

#include "engine/core/FixedPool.h"
#include "engine/render/Math.h"

class CCameraManager;
class CMemoryManager;
class CMessageManager;
class CShaderManager;
struct SSurface;

class CSpriteGroup {
 public:
  // The largest capacity whose corner block still fits one allocation.
  static constexpr int32_t kMaxCapacity = static_cast<int32_t>(INT32_MAX / (4 * sizeof(SVector3)));

  CSpriteGroup() = default;

  // Releases what the group held, then allocates room for capacity sprites
  // and makes the group's shader from the surface.
  void Create(CMessageManager* messages, CMemoryManager* memory, CShaderManager* shaders, int32_t capacity,
              const SSurface& surface);
  // Frees the shader and gives the four arrays back; harmless when released.
  void Release();
  // Empties the group (the particle systems refill it every frame).
  void Clear() { m_count = 0; }
  // Stores one sprite; a sprite beyond the capacity is ignored.
  void AddSprite(const SVector3& position, const SVector3& colour, float size);
  // The mean of the sprite positions at the last BuildCorners; (0, 0, 0) for none.
  const SVector3& GetCentre() const { return m_centre; }
  // Rebuilds the corners of every sprite so that they face the camera whose
  // full view matrix (OpenGL layout) is given, and the centre.
  void BuildCorners(const SMatrix4& view);
  // Draws every sprite as one textured square with the group's shader. The
  // caller sets the depth and lighting state.
  void Draw() const;

  bool IsReleased() const { return m_released; }
  int32_t GetShader() const { return m_shader; }
  int32_t GetCapacity() const { return m_capacity; }
  int32_t GetCount() const { return m_count; }
  // The four corners of sprite i as built by the last BuildCorners.
  const SVector3* GetCorners(int32_t i) const { return m_corners + 4 * i; }

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CShaderManager* m_shaders = nullptr;
  bool m_released = true;
  int32_t m_shader = -1;
  int32_t m_capacity = 0;
  int32_t m_count = 0;
  SVector3* m_positions = nullptr;
  SVector3* m_colours = nullptr;
  float* m_sizes = nullptr;
  SVector3* m_corners = nullptr;  // four per sprite
  SVector3 m_centre;
};

class CSpriteGroupManager {
 public:
  static constexpr int kCapacity = 256;

  CSpriteGroupManager() = default;
  CSpriteGroupManager(const CSpriteGroupManager&) = delete;
  CSpriteGroupManager& operator=(const CSpriteGroupManager&) = delete;

  // Allocates the table and the flags: every group released, every slot free.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, CCameraManager* cameras,
                  CShaderManager* shaders);
  // Releases every group and gives the table back; harmless when never initialised.
  void Shutdown();

  // The lowest free slot, marked used; a full table is fatal. The caller then
  // calls Create on the group.
  int CreateGroup();
  // Frees the slot and releases its group; an index outside 0..255 is ignored.
  void FreeGroup(int index);
  // None for an index outside the table or of a free slot.
  CSpriteGroup* GetGroup(int index);
  // Once per frame: rebuilds the corners of every group in use for the
  // current camera.
  void Update();

 private:
  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CCameraManager* m_cameras = nullptr;
  CShaderManager* m_shaders = nullptr;
  CFixedPool<CSpriteGroup, kCapacity> m_groups;
};
