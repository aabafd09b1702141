// ovtool: the theme author's tool. One program with subcommands; errors go to
// standard error with exit code 1.
#include <cstring>

#include "tools/ovtool/Subcommand.h"

namespace {

constexpr int kMaxSubcommands = 32;
SSubcommand g_subcommands[kMaxSubcommands];
// The constant initialiser matters: the count is already 0 when constructors of static objects in
// other source files run.
int g_count = 0;

// When two entries share a name, the one registered first is found. The pointer leads into the
// static array, so it stays valid.
const SSubcommand* Find(const char* name) {
  for (int i = 0; i < g_count; ++i)
    if (std::strcmp(g_subcommands[i].name, name) == 0) return &g_subcommands[i];
  return nullptr;
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: ovtool SUBCOMMAND ...\n");
  for (int i = 0; i < g_count; ++i) std::fprintf(out, "%s", g_subcommands[i].usage);
}

}  // namespace

CSubcommand::CSubcommand(const char* name, const char* usage, int (*run)(int, char**)) {
  if (g_count < kMaxSubcommands) g_subcommands[g_count++] = SSubcommand{name, usage, run};
}

int ToolError(const char* file, const char* what) {
  std::fprintf(stderr, "ovtool: %s: %s\n", file, what);
  return 1;
}

int ToolUsage(const char* subcommand, const char* what) {
  std::fprintf(stderr, "ovtool: %s\n", what);
  if (const SSubcommand* s = Find(subcommand)) std::fprintf(stderr, "usage:\n%s", s->usage);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    // Asking for help succeeds and prints to standard output; a missing subcommand is an error.
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  const SSubcommand* s = Find(argv[1]);
  if (!s) {
    std::fprintf(stderr, "ovtool: unknown subcommand \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return 1;
  }
  try {
    // The program name is dropped, so "ovtool pack a" gives run an argc of 2 with "pack" as
    // argv[0], the layout of an ordinary main.
    return s->run(argc - 1, argv + 1);
  } catch (...) {
    std::fprintf(stderr, "ovtool: %s: unexpected failure\n", argv[1]);
    return 1;
  }
}
