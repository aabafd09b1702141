// A stand-in for a wallpaper program in the tray's tests: it appends
// "started NAME ARGS PID" to the file named by STANDIN_LOG, runs until it is
// asked to end, then appends "stopped PID" and exits with code 0.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile sig_atomic_t g_stop = 0;

void Stop(int) {
  g_stop = 1;
}

void Append(const std::string& line) {
  const char* path = std::getenv("STANDIN_LOG");
  if (!path) return;
  if (FILE* file = std::fopen(path, "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGTERM, Stop);
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  std::string line = "started " + name;
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  Append(line + " " + std::to_string(getpid()));
  while (!g_stop) pause();
  Append("stopped " + std::to_string(getpid()));
  return 0;
}
