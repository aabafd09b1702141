/*
 * Each call that acts on the player first adds its name to one shared list and then answers from
 * fields the test has set beforehand.
 */
#include "os/fake/FakeTrackPlayer.h"

#include <cstdio>

namespace os::fake {

ITrackPlayer::ECreateStep CFakeTrackPlayer::Create(const char* output, char* warningText) {
  calls.push_back("Create");
  audioOutput = output ? output : "";
  if (warningText) std::snprintf(warningText, 256, "%s", warning.c_str());
  return failAt;
}

void CFakeTrackPlayer::Release() {
  calls.push_back("Release");
  m_track = false;
}

bool CFakeTrackPlayer::Load(const char* path) {
  calls.push_back("Load");
  loaded = path ? path : "";
  // A failed load also drops the track held before.
  m_track = loadWorks;
  return m_track;
}

bool CFakeTrackPlayer::Play() {
  calls.push_back("Play");
  return true;
}

bool CFakeTrackPlayer::SeekToStart() {
  calls.push_back("Seek");
  return seekWorks;
}

// Not recorded in the list of calls, unlike the others.
bool CFakeTrackPlayer::TakeEndOfTrack() {
  const bool ended = endOfTrack;
  endOfTrack = false;
  return ended;
}

}  // namespace os::fake
