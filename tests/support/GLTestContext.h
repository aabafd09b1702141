#pragma once
// A hidden SDL window with a current OpenGL compatibility context, for tests
// that need a real driver (Mesa under Xvfb). Open tells why it could not make
// one; the caller skips the test then.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

class CGLTestContext {
 public:
  CGLTestContext() = default;
  CGLTestContext(const CGLTestContext&) = delete;
  CGLTestContext& operator=(const CGLTestContext&) = delete;
  ~CGLTestContext() { Close(); }

  // videoDriver none takes SDL's choice for the X display named by DISPLAY;
  // "offscreen" draws without any X server (EGL). Empty when the context is
  // current, else the reason.
  std::string Open(const char* videoDriver = nullptr) {
    if (!videoDriver) {
      const char* display = std::getenv("DISPLAY");
      if (!display || !*display) return "no DISPLAY set";
      videoDriver = "x11";
    }
    // The video driver stays started for the rest of the program: starting
    // SDL's X11 driver again after it was shut down can fail.
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current || std::strcmp(current, videoDriver) != 0) {
      if (current) SDL_VideoQuit();
      if (SDL_VideoInit(videoDriver) != 0) return std::string("no video: ") + SDL_GetError();
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Ovrana Engine test", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return std::string("no window: ") + SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return std::string("no context: ") + SDL_GetError();
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return std::string("not current: ") + SDL_GetError();
    return "";
  }

  void Close() {
    if (context_) {
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
  }

  SDL_Window* Window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};
