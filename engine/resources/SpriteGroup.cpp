// Sprite groups and their manager.
#include "engine/resources/SpriteGroup.h"

#include <GL/gl.h>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/Camera.h"
#include "engine/resources/ShaderManager.h"

namespace {

// Keeps sprites in parallel arrays and draws each as a square turned towards the camera. Groups
// are filled with AddSprite, then the manager's Update has BuildCorners derive four world-space
// corners per sprite from the current view, and Draw sends those corners to OpenGL. Draw reads the
// stored corners, not the positions, so they must be rebuilt after sprites are added or the camera
// moves. The manager hands out groups from a fixed pool, and a new one stays empty until Create is
// called on it.
const char* const kOverflowText = "Sprite group manager: buffer is overflowed";

template <typename T>
T* AllocateArray(CMemoryManager* memory, int32_t count) {
  // A capacity of 0 leaves the arrays null; AddSprite then drops every sprite and FreeArray skips
  // the null pointers.
  if (count <= 0) return nullptr;
  return static_cast<T*>(
      memory->Allocate(static_cast<int32_t>(sizeof(T) * static_cast<size_t>(count)), false));
}

template <typename T>
void FreeArray(CMemoryManager* memory, T*& data) {
  if (data && memory) memory->Free(data);
  data = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- CSpriteGroup

void CSpriteGroup::Create(CMessageManager* messages, CMemoryManager* memory, CShaderManager* shaders,
                          int32_t capacity, const SSurface& surface) {
  // Must run before the members below are replaced, so that the old arrays and shader go back to
  // the managers they came from.
  Release();
  m_messages = messages;
  m_memory = memory;
  m_shaders = shaders;
  m_released = false;
  m_count = 0;
  if (capacity < 0) {
    if (m_messages) m_messages->Warning("Sprite group: capacity %d is below 0, 0 is used", capacity);
    capacity = 0;
  } else if (capacity > kMaxCapacity) {
    if (m_messages)
      m_messages->Warning("Sprite group: capacity %d is too large, %d is used", capacity, kMaxCapacity);
    // This limit keeps 4 * capacity, and the byte size of the corner block, within int32_t.
    capacity = kMaxCapacity;
  }
  m_capacity = capacity;
  m_positions = AllocateArray<SVector3>(memory, capacity);
  m_colours = AllocateArray<SVector3>(memory, capacity);
  m_sizes = AllocateArray<float>(memory, capacity);
  m_corners = AllocateArray<SVector3>(memory, 4 * capacity);
  // Should making the shader abort the run, the group holds no shader that
  // Release could free by mistake.
  m_shader = -1;
  if (m_shaders) m_shader = m_shaders->CreateShader(surface);
}

void CSpriteGroup::Release() {
  if (m_released) return;
  if (m_shaders) m_shaders->FreeShader(m_shader);
  FreeArray(m_memory, m_positions);
  FreeArray(m_memory, m_colours);
  FreeArray(m_memory, m_sizes);
  FreeArray(m_memory, m_corners);
  m_released = true;
  m_shader = -1;
  m_count = 0;
  m_capacity = 0;
  m_centre = SVector3(0.0f, 0.0f, 0.0f);
}

void CSpriteGroup::AddSprite(const SVector3& position, const SVector3& colour, float size) {
  if (m_count >= m_capacity) return;
  m_positions[m_count] = position;
  m_colours[m_count] = colour;
  m_sizes[m_count] = size;
  ++m_count;
}

// Goes from the centre along the two diagonals, so size is half the side of the square. With right
// (1, 0, 0), up (0, 1, 0), a sprite at the origin and size 2, the corners are (-2, 2, 0), (2, 2,
// 0), (2, -2, 0) and (-2, -2, 0): clockwise from the upper left as the camera sees them.
void CSpriteGroup::BuildCorners(const SMatrix4& view) {
  // The camera's axes in world space are the first two rows of the view's
  // rotation, which OpenGL's layout holds in its first two columns.
  const SVector3 right(view.m[0], view.m[4], view.m[8]);
  const SVector3 up(view.m[1], view.m[5], view.m[9]);
  const SVector3 upLeft = up - right;
  const SVector3 upRight = right + up;
  m_centre = SVector3(0.0f, 0.0f, 0.0f);
  for (int32_t i = 0; i < m_count; ++i) {
    const SVector3& p = m_positions[i];
    const float s = m_sizes[i];
    SVector3* corner = m_corners + 4 * i;
    corner[0] = p + upLeft * s;
    corner[1] = p + upRight * s;
    corner[2] = p - upLeft * s;
    corner[3] = p - upRight * s;
    m_centre += p;
  }
  // The sum becomes the mean: centres at x = 2 and x = 6 give 4. An empty group skips the division
  // and keeps (0, 0, 0).
  if (m_count > 0) m_centre.DivideInPlace(static_cast<float>(m_count));
}

void CSpriteGroup::Draw() const {
  if (m_released || m_count <= 0) return;
  if (m_shaders) m_shaders->BindShader(m_shader);
  for (int32_t i = 0; i < m_count; ++i) {
    const SVector3& colour = m_colours[i];
    const SVector3* corner = m_corners + 4 * i;
    glColor3f(colour.x, colour.y, colour.z);
    // A strip needs its vertices in zigzag order, while the corners are stored going round the
    // square. Sending 1, 0, 2, 3 makes the triangles 1-0-2 and 0-2-3, which share the diagonal 0-2
    // and fill the square.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(corner[1].x, corner[1].y, corner[1].z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(corner[0].x, corner[0].y, corner[0].z);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(corner[2].x, corner[2].y, corner[2].z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(corner[3].x, corner[3].y, corner[3].z);
    glEnd();
  }
  if (m_shaders) m_shaders->Unbind();
}

// ---------------------------------------------------------------- CSpriteGroupManager

void CSpriteGroupManager::Initialise(CMessageManager* messages, CMemoryManager* memory,
                                     CCameraManager* cameras, CShaderManager* shaders) {
  m_messages = messages;
  m_memory = memory;
  m_cameras = cameras;
  m_shaders = shaders;
  m_groups.Initialise(messages, memory, kOverflowText);
}

void CSpriteGroupManager::Shutdown() {
  if (!m_groups.IsInitialised()) return;
  // The groups live in the pool's table, so they give back their arrays and shaders before the
  // table goes. Groups already released return at once.
  for (int i = 0; i < kCapacity; ++i) m_groups[i].Release();
  m_groups.Release();
}

int CSpriteGroupManager::CreateGroup() {
  return m_groups.AcquireSlot();
}

void CSpriteGroupManager::FreeGroup(int index) {
  if (!m_groups.IsValid(index)) return;
  m_groups[index].Release();
  m_groups.ReleaseSlot(index);
}

CSpriteGroup* CSpriteGroupManager::GetGroup(int index) {
  return m_groups.IsUsed(index) ? &m_groups[index] : nullptr;
}

void CSpriteGroupManager::Update() {
  if (!m_groups.IsInitialised() || !m_cameras) return;
  const SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera());
  if (!camera) return;
  const SMatrix4 view = camera->GetView(SCamera::FullView_);
  m_groups.ForEachUsed([&view](int, CSpriteGroup& group) { group.BuildCorners(view); });
}
