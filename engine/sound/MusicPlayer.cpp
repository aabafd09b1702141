// The soundtrack player.
#include "engine/sound/MusicPlayer.h"

#include <cstdio>
#include <string>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/File.h"
#include "engine/resources/FileManager.h"
#include "os/AtomicFile.h"
#include "os/Environment.h"
#include "os/Paths.h"
#include "shared/base/Product.h"

namespace {

// The fatal texts of the player's creation steps, by step.
const char* const kCreateFailures[] = {
    "",
    "Failed to Initializate DirectShow (Graph Builder Interface)",
    "Failed to Initializate DirectShow (Media Control Interface)",
    "Failed to Initializate DirectShow (Media Seeking Interface)",
    "Failed to Initializate DirectShow (Basic Video Interface)",
    "Failed to Initializate DirectShow (Video Window Interface)",
    "Failed to Initializate DirectShow (Media Event Interface)",
};

}  // namespace

CMusicPlayer::~CMusicPlayer() {
  Shutdown();
}

void CMusicPlayer::Initialise(CMessageManager* messages, CMemoryManager* memory, CFileManager* files) {
  m_messages = messages;
  m_memory = memory;
  m_files = files;
  m_looping = false;
  m_playing = false;
  m_paused = false;
  m_source[0] = 0;
  if (!m_player) m_player = os::CreateTrackPlayer();
  CreateGraph();
}

void CMusicPlayer::CreateGraph() {
  char warning[256] = {0};
  const std::string output = os::EnvironmentVariable(product::kAudioOutputVariable);
  // A build without a track player has nothing to make.
  const os::ITrackPlayer::ECreateStep step =
      m_player ? m_player->Create(output.c_str(), warning) : os::ITrackPlayer::Player_;
  if (step != os::ITrackPlayer::Created_) {
    ReleaseGraph();
    const int index = step > 0 && step <= os::ITrackPlayer::Events_ ? step : os::ITrackPlayer::Player_;
    if (m_messages) m_messages->Fatal("%s", kCreateFailures[index]);
    return;
  }
  // A machine without sound output plays silently; that is said once a run.
  if (warning[0] && !m_warned && m_messages) {
    m_warned = true;
    m_messages->Warning("%s", warning);
  }
}

void CMusicPlayer::ReleaseGraph() {
  if (m_player) m_player->Release();
  m_playing = false;
  m_paused = false;
}

bool CMusicPlayer::CopyToCache(const char* path, char* copy) {
  std::snprintf(copy, 256, "%s/%s", os::CacheFolder(product::kCacheName).c_str(), kCopyName);
  // Only a track the packs hold is opened: a missing one is no error.
  CFile track;
  if (!m_files || m_files->FindFile(path) < 0 || !m_files->OpenFile(track, path, CFile::kModeRead, false)) {
    copy[0] = 0;
    return false;
  }
  const int32_t size = track.GetSize();
  void* block = m_memory && size > 0 ? m_memory->Allocate(size, true) : nullptr;
  bool written = false;
  if (block && track.Read(block, size)) {
    std::string error;
    written = os::WriteFileAtomically(copy, block, static_cast<size_t>(size), error, 0600);
  }
  if (block) m_memory->Free(block);
  // A copy of an earlier run must not stand in for this track.
  if (!written) std::remove(copy);
  return written;
}

bool CMusicPlayer::LoadTrack(const char* path) {
  // 1. Every track gets a fresh player.
  ReleaseGraph();
  CreateGraph();
  m_source[0] = 0;
  if (!path || !path[0]) return false;

  // 2. A file that exists as named plays directly: an absolute path, or a
  // loose file where the file manager finds loose files, beside the program.
  const std::string named = os::NativePath(CFile::PathOf(path));
  if (os::PathExists(named)) {
    std::snprintf(m_source, sizeof m_source, "%s", named.c_str());
  } else {
    // 3. Otherwise the file manager's copy (the theme's own music in a pack).
    CopyToCache(path, m_source);
  }

  // 4. The player takes the source; nothing is reported when it cannot.
  if (!m_source[0] || !m_player->Load(m_source)) return false;
  m_player->SetGapless(m_looping);
  return true;
}

void CMusicPlayer::SetLooping(bool looping) {
  m_looping = looping;
  if (m_player) m_player->SetGapless(looping);
}

void CMusicPlayer::Play() {
  if (!m_player || !m_player->HasTrack()) return;
  m_playing = m_player->Play();
  m_paused = false;
}

void CMusicPlayer::Stop() {
  if (!m_player) return;
  m_player->Stop();
  m_playing = false;
  m_paused = false;
}

void CMusicPlayer::Pause() {
  if (!m_player || !m_playing || m_paused) return;
  m_player->Pause();
  m_paused = true;
}

void CMusicPlayer::Resume() {
  if (!m_player || !m_paused) return;
  m_paused = false;
  m_player->Play();
}

void CMusicPlayer::Update() {
  // 1. Nothing loaded, nothing to watch.
  if (!m_player || !m_player->HasTrack()) return;
  // 2. The end of the track.
  if (!m_player->TakeEndOfTrack()) return;
  if (m_looping) {
    if (!m_player->SeekToStart()) {
      m_player->Stop();
      m_player->Play();
    }
  } else {
    // Back at the start, ready and stopped.
    m_player->Stop();
    m_player->SeekToStart();
    m_playing = false;
  }
}

void CMusicPlayer::Shutdown() {
  if (m_player) {
    m_player->Stop();
    m_player->Release();
  }
  m_player.reset();
  m_playing = false;
  m_paused = false;
  m_messages = nullptr;
  m_memory = nullptr;
  m_files = nullptr;
}
