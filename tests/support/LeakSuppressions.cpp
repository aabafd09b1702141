// Linked into every test program, and into every program of the sanitizer
// build. SDL's video start connects to the desktop bus, and libdbus keeps that
// block until its own shutdown, which SDL never asks for: not a leak of this
// system. Fontconfig, which Qt's text drawing starts, keeps its configuration
// for the process's lifetime in the same way.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// Mesa's driver (and the libraries it pulls in) are unloaded when the last
// display that used them closes; blocks they keep for the process's lifetime
// then belong to no loaded module, and the leak check can neither see them as
// reachable nor match them by module name. These programs never unload a
// module.
extern "C" int dlclose(void*) {
  return 0;
}
