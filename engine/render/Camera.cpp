// Cameras and the camera manager.
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/render/GLCalls.h"

namespace {

// Turns a camera's position, angles, field of view and pixel size into the matrices and viewport
// that OpenGL needs. The setters and SetViewArea only store values; UpdateCameras later copies the
// pixel size into the cameras in use and rebuilds their matrices, which Apply then loads. A
// position or angle changed after that shows up only at the next rebuild. Initialise makes camera
// 0, which DeleteCamera refuses to remove, so there is one to fall back to.
constexpr float kPi = 3.14159265358979f;
constexpr float kOneThird = 0.33333334f;
// The half-angle of the view stays inside these bounds: at a quarter turn or
// beyond the tangent runs off to infinity or turns negative, which would turn
// the picture upside down (a very wide desktop at fov 90 gets there).
constexpr float kMinHalfAngle = 0.1f * kPi / 180.0f;
constexpr float kMaxHalfAngle = 89.0f * kPi / 180.0f;

const char* const kOverflowText = "Camera Manager: buffer is overflowed";

}  // namespace

// ---------------------------------------------------------------- SCamera

void SCamera::SetViewport(float x, float y, float w, float h) {
  // Needs no Rebuild: GetViewportPixels reads these fields directly, and the projection takes its
  // aspect from width and height alone.
  viewX = x;
  viewY = y;
  viewW = w;
  viewH = h;
}

SMatrix4 SCamera::GetView(int mode) const {
  if (mode == FullView_) return view;
  if (mode == RotationView_) return rotationView;
  return SMatrix4::Identity();
}

void SCamera::ComputeExtent(int32_t pixelWidth, int32_t pixelHeight, float fovDegrees, float& top,
                            float& right) {
  // A window without a size (minimised, or not yet known) keeps the aspect of
  // the 4 x 3 virtual screen.
  const float aspect = (pixelWidth > 0 && pixelHeight > 0)
                           ? static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight)
                           : 4.0f / 3.0f;
  // The vertical half-angle is aspect * fov / 4 in degrees: 800 x 600 at fov 90 gives 30 degrees,
  // so top is about 0.577 and right about 0.770. The tangent is the extent itself because kNear is
  // 1.
  float halfAngle = aspect * fovDegrees * kPi / 720.0f;
  // The negated test also catches a fov that is not a number.
  if (!(halfAngle >= kMinHalfAngle)) halfAngle = kMinHalfAngle;
  if (halfAngle > kMaxHalfAngle) halfAngle = kMaxHalfAngle;
  top = std::tan(halfAngle);
  right = top * aspect;
}

void SCamera::GetViewportPixels(int32_t pixels[4]) const {
  // Float to integer conversion truncates toward zero.
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // Four units span the width and three the height: at 800 x 600 a viewX of 2 starts 400 pixels
  // right of originX.
  pixels[0] = originX + static_cast<int32_t>(w * viewX * 0.25f);
  pixels[1] = originY + static_cast<int32_t>(h * viewY * kOneThird);
  pixels[2] = static_cast<int32_t>(w * viewW * 0.25f);
  pixels[3] = static_cast<int32_t>(h * viewH * kOneThird);
}

void SCamera::Rebuild() {
  float top = 0.0f;
  float right = 0.0f;
  ComputeExtent(width, height, fov, top, right);
  // The matrix glFrustum builds on an identity projection, in OpenGL's layout.
  projection = SMatrix4::Frustum(-right, right, -top, top, kNear, kFar).Transposed();

  rotationView.SetIdentity();
  rotationView.ApplyRotationX(-pitch);
  rotationView.ApplyRotationZ(yaw);
  rotationView.Transpose();

  // The same two turns as rotationView plus the move by the negated position. Transposing comes
  // last, since the steps before it work in the layout that TransformPoint reads.
  view.SetIdentity();
  view.ApplyRotationX(-pitch);
  view.ApplyRotationZ(yaw);
  view.ApplyTranslation(position.Negate());
  view.Transpose();
}

void SCamera::Apply(int mode, CGLCalls& gl) const {
  int32_t pixels[4];
  GetViewportPixels(pixels);
  gl.Viewport(pixels[0], pixels[1], pixels[2], pixels[3]);
  gl.MatrixMode(CGLCalls::Projection_);
  gl.LoadMatrix(projection.m);
  gl.MatrixMode(CGLCalls::Modelview_);
  if (mode == FullView_) gl.LoadMatrix(view.m);
  if (mode == RotationView_) gl.LoadMatrix(rotationView.m);
}

// ---------------------------------------------------------------- CCameraManager

void CCameraManager::Initialise(CMessageManager* messages, CMemoryManager* memory,
                                const CResolutionSource* window) {
  m_messages = messages;
  m_memory = memory;
  m_window = window;
  m_current = 0;
  m_cameras.Initialise(messages, memory, kOverflowText);
  // Needs the table and m_window set above; in the fresh table the lowest free slot is 0.
  CreateCamera();
  SetCurrentCamera(0);
}

void CCameraManager::Shutdown() {
  m_cameras.Release();
  m_current = 0;
  m_haveArea = false;
}

void CCameraManager::TakeResolution(SCamera& camera) const {
  if (m_haveArea) {
    camera.width = m_area.width;
    camera.height = m_area.height;
    camera.originX = m_area.x;
    camera.originY = m_area.y;
    return;
  }
  camera.originX = 0;
  camera.originY = 0;
  // Without a window the size stays as it was; a new camera then has 0 x 0, which ComputeExtent
  // treats as 4 : 3.
  if (m_window) m_window->GetCurrentSize(camera.width, camera.height);
}

void CCameraManager::SetViewArea(const SViewArea* area) {
  m_haveArea = area != nullptr;
  if (area) m_area = *area;
}

int CCameraManager::CreateCamera() {
  const int index = m_cameras.AcquireSlot();
  SCamera& camera = m_cameras[index];
  // Clears what an earlier camera left in a reused slot; the matrices stay identity until the
  // first Rebuild.
  camera = SCamera();
  TakeResolution(camera);
  camera.SetViewport(0.0f, 0.0f, 4.0f, 3.0f);
  camera.SetFov(90.0f);
  camera.SetPosition(SVector3(0.0f, 0.0f, 0.0f));
  camera.SetPitch(0.0f);
  camera.SetYaw(0.0f);
  return index;
}

void CCameraManager::DeleteCamera(int index) {
  if (index < 1 || index >= kCapacity || !m_cameras.IsUsed(index)) return;
  m_cameras.ReleaseSlot(index);
  if (m_current == index) SetCurrentCamera(0);
}

void CCameraManager::SetCurrentCamera(int index) {
  m_current = m_cameras.IsUsed(index) ? index : 0;
}

SCamera* CCameraManager::GetCamera(int index) {
  return m_cameras.IsUsed(index) ? &m_cameras[index] : nullptr;
}

void CCameraManager::UpdateCameras() {
  if (!m_cameras.IsInitialised()) return;
  m_cameras.ForEachUsed([this](int, SCamera& camera) {
    // Must precede Rebuild, which derives the aspect from the size taken here.
    TakeResolution(camera);
    camera.Rebuild();
  });
}
