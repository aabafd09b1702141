#pragma once
// Xlib for the real-display cases, behind plain types so that the tests do
// not see Xlib's macros: the X window of an SDL window, its properties, the
// screen's size, and windows of the test's own.
#include <cstdint>
#include <string>
#include <vector>

namespace x11test {

// The X id of an SDL window (SDL_Window*); 0 when it is not an X11 window.
uint32_t XWindowOf(void* sdlWindow);

// The atom names of a property of type ATOM; empty when it is not set.
std::vector<std::string> AtomNames(uint32_t window, const char* property);
// A CARDINAL property's first value; false when it is not set.
bool Cardinal(uint32_t window, const char* property, uint32_t& value);
// Size of the window; false when there is no such window.
bool WindowSize(uint32_t window, int& width, int& height);
bool WindowExists(uint32_t window);
// Size of the default screen's root window.
bool RootSize(int& width, int& height);

// A mapped top-level window of the test's own, on its own connection.
class CTestWindow {
 public:
  CTestWindow(int width, int height);
  ~CTestWindow();
  CTestWindow(const CTestWindow&) = delete;
  CTestWindow& operator=(const CTestWindow&) = delete;
  uint32_t Id() const { return m_id; }
  void Destroy();

 private:
  void* m_display = nullptr;
  uint32_t m_id = 0;
};

}  // namespace x11test
