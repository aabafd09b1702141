#include "player/scene/Scene.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "os/Environment.h"

namespace {

// The float values of 1/12, 1/3600, 1/60 and 2 pi.
constexpr float kTwelfth = 0.083333336f;
constexpr float kPerSecond = 0.00027777778f;
constexpr float kPerMinute = 0.016666668f;
constexpr float kTurn = 6.2831855f;

const SVector3 kCameraPosition(-51.01f, -187.42f, -9.22f);
constexpr float kCameraPitch = 1.66f;
constexpr float kCameraYaw = 0.47f;
constexpr float kCameraFov = 90.0f;
const SVector3 kClockCentre(-22.38f, 1.55f, 45.25f);

struct SSystemPlace {
  const char* file;
  SVector3 position;
};
const SSystemPlace kSystems[] = {
    {"sparkles.psf", SVector3(6.88f, 50.95f, -30.93f)},
    {"flame.psf", SVector3(47.32f, 6.29f, 96.91f)},
};

// "HH:MM:SS" with hours 0..23 and minutes and seconds 0..59.
bool ParseTime(const std::string& text, os::SLocalTime& time) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  time = {};
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return true;
}

}  // namespace

void ClockHandAngles(const os::SLocalTime& time, float& hourAngle, float& minuteAngle) {
  hourAngle = static_cast<float>(time.hour % 12) * kTwelfth * kTurn;
  minuteAngle = (static_cast<float>(time.second % 60) * kPerSecond +
                 static_cast<float>(time.minute % 60) * kPerMinute) *
                kTurn;
}

void CScene::Create(CEngine* engine, bool screensaver, bool silent) {
  // 1. The engine and the run mode.
  m_engine = engine;
  m_screensaver = screensaver;
  m_silent = silent;

  // 2. The scene's variables, then the configuration file again for their
  // stored values.
  CConfigManager& config = *engine->GetConfig();
  config.CreateCommand("g_mute", ConfigType::Bool, false, true, &m_mute, "0");
  config.CreateCommand("g_play_original_soundtrack", ConfigType::Bool, false, true, &m_playOriginal, "1");
  config.CreateCommand("g_user_soundtrack_path", ConfigType::String, false, true, m_userSoundtrackPath, "",
                       kPathSize);
  config.CreateCommand("g_screensaver_exist_on", ConfigType::Int, false, true, &m_exitOn, "3");
  config.LoadFile();

  // 3. The scene's own camera becomes the current one.
  m_cameras = engine->GetCameras();
  m_cameraIndex = m_cameras->CreateCamera();
  m_cameras->SetCurrentCamera(m_cameraIndex);
  SCamera& camera = *m_cameras->GetCamera(m_cameraIndex);
  camera.SetPosition(kCameraPosition);
  camera.SetPitch(kCameraPitch);
  camera.SetYaw(kCameraYaw);
  camera.SetFov(kCameraFov);

  // 4. The room, the chair, the shadows and the fire, in slots 0 to 3.
  CModelManager& models = *engine->GetModels();
  auto open = [&models](const char* file) {
    const int slot = models.AllocateModel();
    CModel* model = models.GetModel(slot);
    models.OpenModel(model, file);
    return slot;
  };
  open("room.mlf");
  models.GetModel(open("chair.mlf"))->SetFramesPerSecond(0.3f);
  models.GetModel(open("shadows.mlf"))->SetColour(1.0f, 1.0f, 1.0f, 0.5f);
  SModelOptions& fire = models.GetOptions(open("fire.mlf"));
  fire.unlit = 1;
  fire.noDepthWrite = 1;
  fire.transparent = 1;

  // 5. The clock's hands, moved to the clock; that place is their base.
  m_hourHand = open("clock_arrow_hour.MLF");
  CModel* hour = models.GetModel(m_hourHand);
  hour->ApplyTransform(SMatrix4::Translation(kClockCentre));
  hour->SaveBaseTransform();
  m_minuteHand = open("clock_arrow_minute.MLF");
  CModel* minute = models.GetModel(m_minuteHand);
  minute->ApplyTransform(SMatrix4::Translation(kClockCentre));
  minute->SaveBaseTransform();

  // 6. The sparkles and the flame.
  CParticleSystemManager& systems = *engine->GetParticleSystems();
  for (const SSystemPlace& place : kSystems) {
    CParticleSystem* system = systems.GetSystem(systems.AllocateSystem());
    systems.LoadSystem(system, place.file);
    SMatrix4 matrix = SMatrix4::Identity();
    matrix.ApplyTranslation(place.position);
    system->SetTransform(matrix);
    system->Activate();
  }

  // 7. The soundtrack, looping; none when the run is silent or muted.
  if (const char* track = GetSoundtrackName()) {
    CMusicPlayer& music = *engine->GetMusic();
    music.LoadTrack(track);
    music.SetLooping(true);
    music.Play();
  }

  // A clock held for the run by the environment.
  const std::string held = os::EnvironmentVariable(kHeldTimeVariable);
  os::SLocalTime time{};
  if (!held.empty()) {
    if (ParseTime(held, time))
      HoldClock(time);
    else
      engine->GetMessages()->Warning("%s is not a time of the form HH:MM:SS, the clock shows the local time",
                                     kHeldTimeVariable);
  }
}

const char* CScene::GetSoundtrackName() const {
  if (m_mute || m_silent) return nullptr;
  return m_playOriginal ? kSoundtrack : m_userSoundtrackPath;
}

void CScene::HoldClock(const os::SLocalTime& time) {
  m_clockHeld = true;
  m_heldTime = time;
}

void CScene::UpdateClock() {
  if (!m_engine) return;
  // 1. A stopped engine: neither the clock nor the exit check.
  if (m_engine->IsStopped()) return;

  // 2. The local time.
  const os::SLocalTime time = m_clockHeld ? m_heldTime : os::LocalTime();
  float hourAngle = 0.0f;
  float minuteAngle = 0.0f;
  ClockHandAngles(time, hourAngle, minuteAngle);

  // 3-4. Each hand turns about its own Y axis, then moves to the clock.
  CModelManager& models = *m_engine->GetModels();
  const struct {
    int slot;
    float angle;
  } hands[2] = {{m_hourHand, hourAngle}, {m_minuteHand, minuteAngle}};
  for (const auto& hand : hands) {
    CModel* model = models.GetModel(hand.slot);
    if (!model) continue;
    model->RestoreBaseTransform();
    model->ApplyTransform(SMatrix4::RotationY(hand.angle));
  }

  // 5. The input that ends a screensaver run.
  CheckExitEvents();
}

void CScene::CheckExitEvents() {
  if (!m_engine || !m_screensaver || m_silent) return;
  CInputManager& input = *m_engine->GetInput();
  CConfigManager& config = *m_engine->GetConfig();
  switch (m_exitOn) {
    case 0: {
      const SVector2& delta = input.GetMouseDelta();
      if (std::fabs(delta.x) > 0.01f || std::fabs(delta.y) > 0.01f)
        config.SetIdleAt(config.GetCommands().exit, false);
      break;
    }
    case 1:
      if (input.IsKeyDown("MOUSE1") || input.IsKeyDown("MOUSE2") || input.IsKeyDown("MOUSE3"))
        config.SetIdleAt(config.GetCommands().exit, false);
      break;
    case 2:
      if (input.IsKeyDown("ESCAPE")) config.SetIdleAt(config.GetCommands().exit, false);
      break;
    case 3: {
      // Every name of the table is its own first row, so its state is read
      // by its index directly.
      const uint8_t* state = input.GetKeyState();
      for (const SKeyName& key : g_keyNames)
        if (state[key.index]) config.SetIdleAt(config.GetCommands().exit, false);
      break;
    }
    default:
      break;
  }
}

void CScene::Destroy() {
  if (m_cameras && m_cameraIndex >= 0) m_cameras->DeleteCamera(m_cameraIndex);
  m_cameraIndex = -1;
  m_cameras = nullptr;
  m_engine = nullptr;
}
