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

// With this compiler's sanitizer runtime and this C library, the leak
// checker's record of a thread's dynamic TLS blocks (kept by intercepting
// __tls_get_addr) can hold a range that is no memory at all (seen: from
// 0xcd3 to 0x1800001dd5 for the main thread once the OpenGL driver is
// loaded); its thread tracer then crashes reading it at the exit check
// ("Tracer caught signal 11"). Without the interception that record is not
// kept and the check runs on the threads' stacks, static TLS and the heap.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
