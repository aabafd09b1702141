// The render passes of the scene: the transparent sort, the per-model state
// bracket with the flickering firelight, the opaque and transparent passes,
// the debug views and the end of the frame.
#include "engine/scene/SceneRenderer.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/console/ConfigManager.h"
#include "engine/core/MemoryManager.h"
#include "engine/render/Camera.h"
#include "engine/render/GLCalls.h"
#include "engine/render/OpenGLSubsystem.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/scene/ModelManager.h"
#include "os/Clock.h"

namespace {

class CPlatformTicks final : public CTickSource {
 public:
  uint32_t TickCount() const override { return os::TickCount(); }
};

const CPlatformTicks g_platformTicks;
const CTickSource* g_tickSource = &g_platformTicks;

// The flicker lives for the whole run and is never reset; its clock starts
// with the program.
SFlickerState g_flicker = {CSceneRenderer::kFlickerStartAngle, 0.0f, os::TickCount()};

// Light 0 and the material of every lit model.
const GLfloat kLightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat kLightDiffuse[4] = {0.8f, 0.5f, 0.1f, 1.0f};
const GLfloat kLightSpecular[4] = {0.0f, 0.8f, 0.8f, 1.0f};
// A point light given in world coordinates.
const GLfloat kLightPosition[4] = {9.6f, 56.92f, 5.24f, 1.0f};
const GLfloat kMaterialWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kShininess = 60.0f;

constexpr int32_t kTaken = -1;  // an input entry of the sort that was written out

}  // namespace

// ---------------------------------------------------------------- start and end

void CSceneRenderer::Initialise(const SEngineServices& services, CConfigManager* config,
                                CCameraManager* cameras, COpenGLSubsystem* gl, CModelManager* models,
                                CSpriteGroupManager* spriteGroups) {
  Shutdown();
  CMemoryManager* memory = services.memory;
  m_messages = services.messages;
  m_memory = memory;
  m_config = config;
  m_cameras = cameras;
  m_gl = gl;
  m_models = models;
  m_spriteGroups = spriteGroups;
  m_count = 0;
  constexpr int32_t kIntBytes = static_cast<int32_t>(sizeof(int32_t)) * kMaxItems;
  constexpr int32_t kFloatBytes = static_cast<int32_t>(sizeof(float)) * kMaxItems;
  m_sortedKinds = static_cast<int32_t*>(memory->Allocate(kIntBytes, false));
  m_sortedSlots = static_cast<int32_t*>(memory->Allocate(kIntBytes, false));
  m_kinds = static_cast<int32_t*>(memory->Allocate(kIntBytes, false));
  m_slots = static_cast<int32_t*>(memory->Allocate(kIntBytes, false));
  m_distances = static_cast<float*>(memory->Allocate(kFloatBytes, false));
}

void CSceneRenderer::Shutdown() {
  if (m_memory) {
    m_memory->Free(m_sortedKinds);
    m_memory->Free(m_sortedSlots);
    m_memory->Free(m_kinds);
    m_memory->Free(m_slots);
    m_memory->Free(m_distances);
  }
  m_sortedKinds = nullptr;
  m_sortedSlots = nullptr;
  m_kinds = nullptr;
  m_slots = nullptr;
  m_distances = nullptr;
  m_count = 0;
}

SRenderItem CSceneRenderer::GetSorted(int index) const {
  if (index < 0 || index >= m_count) return SRenderItem{-1, -1, 0.0f};
  return SRenderItem{m_sortedKinds[index], m_sortedSlots[index], 0.0f};
}

// ---------------------------------------------------------------- the sort

bool CSceneRenderer::IsSkipped(int slot) {
  if (!m_models) return true;
  const CModel* model = m_models->GetModel(slot);
  if (!model || model->IsEmpty()) return true;
  return m_models->GetOptions(slot).hidden != 0;
}

void CSceneRenderer::SortTransparent() {
  m_count = 0;
  if (!IsInitialised() || !m_cameras) return;
  const SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera());
  if (!camera) return;
  const SVector3 eye = camera->GetPosition();

  // Collect: the transparent models in slot order, then every sprite group.
  for (int slot = 0; slot < kModelSlots; ++slot) {
    if (IsSkipped(slot) || !m_models->GetOptions(slot).transparent) continue;
    m_kinds[m_count] = kModel;
    m_slots[m_count] = slot;
    m_distances[m_count] = (eye - m_models->GetModel(slot)->GetCentre()).Length();
    ++m_count;
  }
  if (m_spriteGroups) {
    for (int slot = 0; slot < kGroupSlots; ++slot) {
      const CSpriteGroup* group = m_spriteGroups->GetGroup(slot);
      if (!group) continue;
      m_kinds[m_count] = kSpriteGroup;
      m_slots[m_count] = slot;
      m_distances[m_count] = (eye - group->GetCentre()).Length();
      ++m_count;
    }
  }

  // Selection sort, farthest first; the strict comparison lets the earliest
  // collected entry win among equal distances.
  for (int out = 0; out < m_count; ++out) {
    int chosen = -1;
    float best = -1.0f;
    for (int i = 0; i < m_count; ++i) {
      if (m_slots[i] == kTaken) continue;
      if (best < m_distances[i]) {
        best = m_distances[i];
        chosen = i;
      }
    }
    // A distance that is not a number never wins the comparison; such entries
    // are written out last, in collection order.
    if (chosen < 0) {
      for (int i = 0; i < m_count; ++i) {
        if (m_slots[i] != kTaken) {
          chosen = i;
          break;
        }
      }
    }
    m_sortedKinds[out] = m_kinds[chosen];
    m_sortedSlots[out] = m_slots[chosen];
    m_slots[chosen] = kTaken;
  }
}

// ---------------------------------------------------------------- the firelight

void CSceneRenderer::SetTickSource(const CTickSource* source) {
  g_tickSource = source ? source : &g_platformTicks;
  g_flicker.lastTick = g_tickSource->TickCount();
}

SFlickerState CSceneRenderer::GetFlickerState() {
  return g_flicker;
}

void CSceneRenderer::SetFlickerState(const SFlickerState& state) {
  g_flicker = state;
}

float CSceneRenderer::FlickerAttenuation() {
  return kBaseAttenuation + g_flicker.amplitude * std::sin(g_flicker.angle);
}

void CSceneRenderer::SetupLight() {
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
  // Sent after the camera's view was loaded: a fixed point of the world.
  glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, FlickerAttenuation());

  // One step of the flicker by the real time since the previous lit model, so
  // that its speed does not depend on how many models are lit. The tick count
  // is an unsigned 32-bit count, so its wrap gives the right difference.
  const uint32_t now = g_tickSource->TickCount();
  const float elapsed = static_cast<float>(now - g_flicker.lastTick) * 0.001f;
  g_flicker.lastTick = now;
  g_flicker.angle += elapsed * kFlickerSpeed;
  if (g_flicker.angle >= kPi) {
    // A new half wave with a new height. After a long pause (a stopped engine,
    // a locked screen) more than one half wave has gone by; the angle is
    // brought back into the half wave all the same.
    g_flicker.angle = std::fmod(g_flicker.angle, kPi);
    g_flicker.amplitude = 2.0f * RandomSigned();
  }

  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kMaterialWhite);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kMaterialWhite);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kMaterialWhite);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, kShininess);
}

// ---------------------------------------------------------------- per-model state

void CSceneRenderer::SetupModelState(int slot) {
  const SModelOptions& options = m_models->GetOptions(slot);
  if (const SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera()))
    camera->Apply(options.rotationView ? SCamera::RotationView_ : SCamera::FullView_, GetOpenGLCalls());
  if (options.noCulling) glDisable(GL_CULL_FACE);
  if (options.unlit)
    glDisable(GL_LIGHTING);
  else
    SetupLight();
  if (options.noDepthTest) glDisable(GL_DEPTH_TEST);
  if (options.noDepthWrite) glDepthMask(GL_FALSE);
  if (options.polygonOffset) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, 1.0f);
  }
}

void CSceneRenderer::RestoreState() {
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
}

// ---------------------------------------------------------------- the passes

void CSceneRenderer::DrawModel(int slot, bool clockwiseFirst) {
  CModel* model = m_models->GetModel(slot);
  const SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera());
  if (!model || !camera) return;
  SetupModelState(slot);
  const SModelOptions& options = m_models->GetOptions(slot);
  const SVector3 eye = camera->GetPosition();
  const bool sorted = options.sortedFaces != 0;
  if (options.twoSided) {
    // Both windings, leaving the front face counter-clockwise.
    glFrontFace(clockwiseFirst ? GL_CW : GL_CCW);
    model->Draw(eye, sorted);
    glFrontFace(clockwiseFirst ? GL_CCW : GL_CW);
    model->Draw(eye, sorted);
    glFrontFace(GL_CCW);
  } else {
    model->Draw(eye, sorted);
  }
  RestoreState();
}

void CSceneRenderer::DrawOpaque() {
  if (!m_models || !m_cameras) return;
  for (int slot = 0; slot < kModelSlots; ++slot) {
    if (IsSkipped(slot) || m_models->GetOptions(slot).transparent) continue;
    DrawModel(slot, false);
  }
}

void CSceneRenderer::DrawTransparent() {
  if (!m_models || !m_cameras) return;
  for (int i = 0; i < m_count; ++i) {
    if (m_sortedKinds[i] == kModel) {
      DrawModel(m_sortedSlots[i], true);
      continue;
    }
    // A sprite group is drawn with the modelview matrix the previous draw left.
    const CSpriteGroup* group = m_spriteGroups ? m_spriteGroups->GetGroup(m_sortedSlots[i]) : nullptr;
    if (!group) continue;
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    group->Draw();
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
  }
}

void CSceneRenderer::DrawViews(const SViewArea* views, int32_t count, int32_t windowWidth,
                               int32_t windowHeight) {
  const bool whole = count == 1 && views[0].x == 0 && views[0].y == 0 && views[0].width == windowWidth &&
                     views[0].height == windowHeight;
  if (count <= 0 || whole || !m_cameras) {
    DrawFrame();
    return;
  }
  // The gaps between monitors of different sizes are cleared too.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  for (int32_t i = 0; i < count; ++i) {
    glScissor(views[i].x, views[i].y, views[i].width, views[i].height);
    m_cameras->SetViewArea(&views[i]);
    m_cameras->UpdateCameras();
    DrawFrame();
  }
  glDisable(GL_SCISSOR_TEST);
  m_cameras->SetViewArea(nullptr);
  m_cameras->UpdateCameras();
}

void CSceneRenderer::DrawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (!IsInitialised() || !m_cameras || !m_models) return;
  const SCamera* camera = m_cameras->GetCamera(m_cameras->GetCurrentCamera());
  if (!camera) return;

  camera->Apply(SCamera::FullView_, GetOpenGLCalls());
  DrawOpaque();
  DrawTransparent();
  camera->Apply(SCamera::FullView_, GetOpenGLCalls());

  // The debug views, with the state RestoreState leaves.
  if (m_config) {
    const SEngineSettings& settings = m_config->GetSettings();
    if (settings.r_show_faces_edges)
      for (int slot = 0; slot < kModelSlots; ++slot)
        if (!IsSkipped(slot)) m_models->GetModel(slot)->DrawFaceEdges();
    if (settings.r_show_faces_normals)
      for (int slot = 0; slot < kModelSlots; ++slot)
        if (!IsSkipped(slot)) m_models->GetModel(slot)->DrawFaceNormals();
    if (settings.r_show_octree_nodes)
      for (int slot = 0; slot < kModelSlots; ++slot)
        if (!IsSkipped(slot)) m_models->GetModel(slot)->DrawOctreeNodes();
  }

  // The 2D overlay projection; this product draws nothing in it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  if (m_gl) m_gl->Begin2D();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glFlush();
  glFinish();
}
