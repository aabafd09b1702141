#pragma once
// Draws one frame of the 3D scene. Once a frame, after every manager has been
// updated, it sorts the transparent things (models flagged transparent and
// every sprite group, which carry the particles) by distance from the camera,
// farthest first; then it clears the buffers, draws the opaque models in slot
// order, the transparent things back to front, the debug views that are
// switched on, switches to the 2D overlay projection and finishes the frame.
// The engine swaps the buffers afterwards.
//
// Lighting is one positional light, light 0, whose constant attenuation
// flickers like firelight on the millisecond tick count; it is set up anew
// before every lit model, together with a white material. Every model draw is
// bracketed by SetupModelState and RestoreState, so no state leaks from one
// model to the next.
#include <cstdint>

#include "engine/render/Camera.h"
#include "engine/render/Math.h"
#include "engine/resources/EngineServices.h"

class CMessageManager;
class CMemoryManager;
class CConfigManager;
class CCameraManager;
class COpenGLSubsystem;
class CModelManager;
class CSpriteGroupManager;

// Where the firelight reads the millisecond tick count from. The default reads
// the platform's tick count; tests hand in a clock of their own.
class CTickSource {
 public:
  virtual ~CTickSource() = default;
  virtual uint32_t TickCount() const = 0;
};

// The firelight's flicker, one set for the whole program.
struct SFlickerState {
  float angle;      // radians into the current half wave
  float amplitude;  // height of the current half wave, -2 ... 2
  uint32_t lastTick;
};

// One entry of the transparent sort.
struct SRenderItem {
  int32_t kind;  // kModel or kSpriteGroup
  int32_t slot;
  float distance;
};

class CSceneRenderer {
 public:
  static constexpr int32_t kModel = 0;
  static constexpr int32_t kSpriteGroup = 1;
  static constexpr int kModelSlots = 2048;
  static constexpr int kGroupSlots = 256;
  static constexpr int kMaxItems = kModelSlots + kGroupSlots;

  // The flicker's start: just above pi, so the first lit model begins a half wave.
  static constexpr float kFlickerStartAngle = 3.1416027f;
  static constexpr float kPi = 3.1415927f;
  static constexpr float kFlickerSpeed = 8.0f;  // radians per second
  static constexpr float kBaseAttenuation = 3.0f;

  CSceneRenderer() = default;
  ~CSceneRenderer() = default;
  CSceneRenderer(const CSceneRenderer&) = delete;
  CSceneRenderer& operator=(const CSceneRenderer&) = delete;

  // Stores the managers and takes the five sort arrays from the memory
  // manager, room for every model and sprite group there can be.
  void Initialise(const SEngineServices& services, CConfigManager* config, CCameraManager* cameras,
                  COpenGLSubsystem* gl, CModelManager* models, CSpriteGroupManager* spriteGroups);
  // Gives the arrays back; harmless when never initialised, and when repeated.
  void Shutdown();

  // Once a frame, after the managers were updated: collects the transparent
  // models and every sprite group with their distances from the current
  // camera, and orders them farthest first (the earliest collected wins a tie).
  void SortTransparent();
  // Once a frame, right after SortTransparent.
  void DrawFrame();
  // The frame drawn once into each view (one per monitor): the window is
  // cleared, then each view is drawn inside its own scissor rectangle with
  // the cameras taking that view's size and place. One view that fills the
  // whole window is DrawFrame itself. The cameras draw into the whole window
  // again afterwards.
  void DrawViews(const SViewArea* views, int32_t count, int32_t windowWidth, int32_t windowHeight);

  // The slot is free, its model holds nothing, or it is hidden.
  bool IsSkipped(int slot);
  // The per-model bracket of render state.
  void SetupModelState(int slot);
  void RestoreState();
  // The two model passes.
  void DrawOpaque();
  void DrawTransparent();

  // The result of the last sort, in drawing order.
  int32_t GetSortedCount() const { return m_count; }
  SRenderItem GetSorted(int index) const;
  bool IsInitialised() const { return m_sortedKinds != nullptr; }

  // The firelight's tick count comes from source from now on; none returns to
  // the platform's. The flicker then measures from the new source's present
  // count. The source is not owned and must outlive its use.
  static void SetTickSource(const CTickSource* source);
  static SFlickerState GetFlickerState();
  // Puts the flicker into a known state (for tests and tools).
  static void SetFlickerState(const SFlickerState& state);
  // The constant attenuation of light 0 the next lit model gets.
  static float FlickerAttenuation();

 private:
  // The lit set-up of light 0 and the material, and one step of the flicker.
  void SetupLight();
  void DrawModel(int slot, bool clockwiseFirst);

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  CConfigManager* m_config = nullptr;
  CCameraManager* m_cameras = nullptr;
  COpenGLSubsystem* m_gl = nullptr;
  CModelManager* m_models = nullptr;
  CSpriteGroupManager* m_spriteGroups = nullptr;
  int32_t m_count = 0;
  int32_t* m_sortedKinds = nullptr;
  int32_t* m_sortedSlots = nullptr;
  int32_t* m_kinds = nullptr;
  int32_t* m_slots = nullptr;
  float* m_distances = nullptr;
};
