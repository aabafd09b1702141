// "ovtool inspect FILE": dispatches on the file's extension to the inspector
// that the format registered.
#include <cctype>
#include <cstring>
#include <string>

#include "shared/base/Text.h"
#include "tools/ovtool/Inspect.h"
#include "tools/ovtool/Subcommand.h"

namespace {

// Keeps a fixed table of extensions and inspection functions, which CInspector objects fill as
// they are constructed and RunInspect searches, ignoring case, when the subcommand runs. The table
// and its counter are initialised before any constructor runs, so static inspectors of other
// source files can register in any order. The extension pointer is stored without copying its
// text, which must therefore live as long as the table is used.
struct SInspector {
  const char* extension;
  int (*inspect)(const char* path);
};

constexpr int kMaxInspectors = 16;
SInspector g_inspectors[kMaxInspectors];
int g_count = 0;

int RunInspect(int argc, char** argv) {
  if (argc != 2) return ToolUsage("inspect", "inspect takes one file");
  const std::string path = argv[1];
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const std::string extension =
      (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? "" : path.substr(dot + 1);
  for (int i = 0; i < g_count; ++i)
    if (ascii::EqualsIgnoreCase(extension, g_inspectors[i].extension))
      return g_inspectors[i].inspect(argv[1]);
  std::string known;
  for (int i = 0; i < g_count; ++i) known += std::string(i ? ", ." : ".") + g_inspectors[i].extension;
  return ToolError(argv[1], ("no inspector for this kind of file (known: " + known + ")").c_str());
}

const CSubcommand g_inspect(
    "inspect",
    "  ovtool inspect FILE          header fields and contents of an engine file, and\n"
    "                               whether the engine accepts it (exit code 0) or not (1)\n",
    RunInspect);

}  // namespace

CInspector::CInspector(const char* extension, int (*inspect)(const char* path)) {
  if (g_count < kMaxInspectors) g_inspectors[g_count++] = SInspector{extension, inspect};
}
