#pragma once
// The entries that the backends fill, one per driver, for the lists of the
// platform layer's core. A new backend declares its entry here and defines it
// in its own folder; the core file of its kind lists it (os/VideoDriver.cpp,
// os/Input.cpp, os/EventLoop.cpp, os/Socket.cpp, os/Http.cpp, ...).
#include "os/EventLoop.h"
#include "os/Http.h"
#include "os/Input.h"
#include "os/MovieWriter.h"
#include "os/Socket.h"
#include "os/TrackPlayer.h"
#include "os/Window.h"

namespace os {

extern const SVideoBootstrap kSdlVideoBootstrap;        // os/sdl/Driver.cpp
extern const SVideoBootstrap kOffscreenVideoBootstrap;  // os/sdl/Driver.cpp
extern const SVideoBootstrap kFakeVideoBootstrap;       // os/fake/FakeVideo.cpp

extern const SInputBootstrap kX11InputBootstrap;  // os/x11/X11Input.cpp
extern const SInputBootstrap kSdlInputBootstrap;  // os/sdl/Input.cpp

extern const SSocketBootstrap kPosixSocketBootstrap;  // os/posix/Socket.cpp

extern const SEventLoopBootstrap kQtEventLoopBootstrap;  // os/qt/EventLoop.cpp

#ifdef OV_HAVE_CURL
extern const SHttpBootstrap kCurlHttpBootstrap;  // os/curl/Http.cpp
#endif
#ifdef OV_HAVE_GST
extern const STrackPlayerBootstrap kGstTrackPlayerBootstrap;  // os/gst/TrackPlayer.cpp
#endif
#ifdef OV_HAVE_FFMPEG
extern const SMovieWriterBootstrap kFFmpegMovieWriterBootstrap;  // os/ffmpeg/MovieWriter.cpp
#endif

}  // namespace os
