// Linked into every test program. SDL's video start connects to the desktop
// bus, and libdbus keeps that block until its own shutdown, which SDL never
// asks for: not a leak of this system.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// Mesa's driver (and the libraries it pulls in) are unloaded when the last
// display that used them closes; blocks they keep for the process's lifetime
// then belong to no loaded module, and the leak check can neither see them as
// reachable nor match them by module name. Test programs never unload a module.
extern "C" int dlclose(void*) {
  return 0;
}
