#pragma once
// Cameras: a fixed table of 128 owned by CCameraManager, which rebuilds every
// camera's projection and view once per frame. Viewports are given in the
// units of a virtual screen 4 wide and 3 high; the world is Z-up.
#include <cstdint>

#include "engine/core/FixedPool.h"
#include "engine/render/Math.h"

class CGLCalls;
class CMessageManager;
class CMemoryManager;

// Where cameras take the pixel size of the window's current resolution from
// (the OpenGL window, or a small adapter in front of it).
class CResolutionSource {
 public:
  virtual ~CResolutionSource() = default;
  virtual void GetCurrentSize(int32_t& width, int32_t& height) const = 0;
};

// A part of the window that a view of the scene is drawn into, in OpenGL's
// pixel coordinates (origin at the window's lower left corner).
struct SViewArea {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

struct SCamera {
  enum EViewMode { FullView_ = 0, RotationView_ = 1 };

  static constexpr float kNear = 1.0f;
  static constexpr float kFar = 1000.0f;

  int32_t width = 0;
  int32_t height = 0;
  // Where the pixel area of width x height begins in the window.
  int32_t originX = 0;
  int32_t originY = 0;
  float viewX = 0.0f;
  float viewY = 0.0f;
  float viewW = 4.0f;
  float viewH = 3.0f;
  float fov = 90.0f;
  SVector3 position;
  float pitch = 0.0f;
  float yaw = 0.0f;
  SMatrix4 projection = SMatrix4::Identity();    // OpenGL layout
  SMatrix4 rotationView = SMatrix4::Identity();  // view without translation, OpenGL layout
  SMatrix4 view = SMatrix4::Identity();          // OpenGL layout

  void SetViewport(float x, float y, float w, float h);
  void SetFov(float degrees) { fov = degrees; }
  void SetPosition(const SVector3& v) { position = v; }
  void SetPitch(float angle) { pitch = angle; }
  void SetYaw(float angle) { yaw = angle; }

  const SVector3& GetPosition() const { return position; }
  float GetFov() const { return fov; }
  float GetPitch() const { return pitch; }
  float GetYaw() const { return yaw; }
  const SMatrix4& GetProjection() const { return projection; }
  // view for mode 0, rotationView for mode 1, identity otherwise.
  SMatrix4 GetView(int mode) const;

  // The half extents of the near plane (at distance 1) for a pixel size and a
  // field-of-view parameter.
  static void ComputeExtent(int32_t pixelWidth, int32_t pixelHeight, float fovDegrees, float& top,
                            float& right);
  // The viewport in pixels: x, y, width, height.
  void GetViewportPixels(int32_t pixels[4]) const;

  // Rebuilds projection, rotationView and view from the fields.
  void Rebuild();
  // Sets the viewport and the projection, switches to the modelview matrix and
  // loads view (mode 0) or rotationView (mode 1); any other mode leaves the
  // modelview matrix as it is.
  void Apply(int mode, CGLCalls& gl) const;
};

class CCameraManager {
 public:
  static constexpr int kCapacity = 128;

  CCameraManager() = default;
  CCameraManager(const CCameraManager&) = delete;
  CCameraManager& operator=(const CCameraManager&) = delete;

  // Allocates the table and creates camera 0, which becomes current.
  void Initialise(CMessageManager* messages, CMemoryManager* memory, const CResolutionSource* window);
  // Gives the table back; harmless when never initialised.
  void Shutdown();

  // The lowest free slot with the default camera; a full table is fatal.
  int CreateCamera();
  // Ignored unless 1 <= index <= 127; deleting the current camera makes camera 0 current.
  void DeleteCamera(int index);
  // An index outside the table or of a free slot selects camera 0.
  void SetCurrentCamera(int index);
  int GetCurrentCamera() const { return m_current; }
  // None for an index outside the table or of a free slot.
  SCamera* GetCamera(int index);
  // Takes every camera's pixel size from the window and rebuilds it.
  void UpdateCameras();
  // Draws into a part of the window from now on: the cameras take its size
  // and place at the next UpdateCameras. None returns to the whole window.
  void SetViewArea(const SViewArea* area);

 private:
  void TakeResolution(SCamera& camera) const;

  CMessageManager* m_messages = nullptr;
  CMemoryManager* m_memory = nullptr;
  const CResolutionSource* m_window = nullptr;
  int32_t m_current = 0;
  bool m_haveArea = false;
  SViewArea m_area{0, 0, 0, 0};
  CFixedPool<SCamera, kCapacity> m_cameras;
};
