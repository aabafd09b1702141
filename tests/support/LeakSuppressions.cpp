// Linked into every test program. SDL's video start connects to the desktop
// bus, and libdbus keeps that block until its own shutdown, which SDL never
// asks for: not a leak of this system.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
