// The console's hot paths: one line of text applied, and the name index's
// lookups for hits and misses.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/console/ConfigManager.h"
#include "engine/core/HashTable.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"

namespace {

// Times ExecuteLine over a repeating cycle of sample lines, and the hash table's Find over thirty
// stored names and thirty absent ones. Each benchmark builds its own managers before the timed
// loop and releases them after it, so the figures leave setup out. This name list fills the table,
// gives the hits directly and, with a suffix, the misses.
const char* const kNames[30] = {"reset_config",
                                "s_stop_engine",
                                "v_resolutin",
                                "v_bpp",
                                "v_fullscreen",
                                "v_frequency",
                                "v_brightness",
                                "v_vsync",
                                "change_video_mode",
                                "r_cast_shadows",
                                "r_show_octree_nodes",
                                "r_show_faces_edges",
                                "r_show_faces_normals",
                                "r_texture_anisotropy",
                                "c_invert_mouse",
                                "c_smooth_mouse",
                                "c_mouse_sensitivity",
                                "sc_take_screenshot",
                                "sc_take_screenshot_igf",
                                "sc_take_screenshot_tga",
                                "sc_take_screenshot_jpg",
                                "sc_take_screenshot_format",
                                "sc_start_movie_record",
                                "sc_stop_movie_record",
                                "t_engine_speed",
                                "exit",
                                "g_mute",
                                "g_play_original_soundtrack",
                                "g_user_soundtrack_path",
                                "g_screensaver_exist_on"};

// The reported time is an average over this mix of padded spaces, numbers, a flag, a bare command,
// a path and a name absent from the list above, so adding or removing a line shifts the result.
const char* const kLines[] = {
    "v_resolutin 1024x768",
    "   v_bpp     16    ",
    "v_brightness 0.1000",
    "c_mouse_sensitivity 0.0100",
    "r_show_octree_nodes 1",
    "sc_take_screenshot",
    "g_user_soundtrack_path C:\\Music\\track.mp3",
    "unknown_variable 3",
};

void BM_ExecuteLine(benchmark::State& state) {
  CMessageManager messages;
  CMemoryManager memory;
  CFileManager files;
  CConfigManager config;
  memory.Initialise(&messages);
  config.Initialise(&messages, &memory, &files, nullptr, "Emberlyn");
  char soundtrack[258] = {0};
  // The seventh sample line names this variable. The sizeof gives 258 because soundtrack is an
  // array here, not a pointer.
  config.CreateCommand("g_user_soundtrack_path", ConfigType::String, false, true, soundtrack, "",
                       sizeof soundtrack);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(config.ExecuteLine(kLines[i]));
    i = (i + 1) % (sizeof kLines / sizeof kLines[0]);
  }
  config.Release();
  memory.Release();
}
BENCHMARK(BM_ExecuteLine);

struct SIndex {
  CMessageManager messages;
  CMemoryManager memory;
  CHashTable table;
  SIndex() {
    memory.Initialise(&messages);
    table.Initialise(&messages, &memory, 2048);
    // Each name is stored with its position, from 0 for reset_config to 29 for the last. The 30
    // repeats the array's bound, here and in the loops below, so they must change together.
    for (int i = 0; i < 30; ++i) table.Insert(kNames[i], i);
  }
  ~SIndex() {
    // The table was initialised with the address of memory, so it is released first.
    table.Release();
    memory.Release();
  }
};

void BM_HashFindHit(benchmark::State& state) {
  SIndex index;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.table.Find(kNames[i]));
    i = (i + 1) % 30;
  }
}
BENCHMARK(BM_HashFindHit);

void BM_HashFindMiss(benchmark::State& state) {
  SIndex index;
  std::vector<std::string> misses;
  // Each miss shares its whole beginning with a stored name, as v_bpp_x does with v_bpp, and no
  // stored name ends in _x. The strings are built before the loop so that their construction is
  // not timed.
  for (int i = 0; i < 30; ++i) misses.push_back(std::string(kNames[i]) + "_x");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.table.Find(misses[i].c_str()));
    i = (i + 1) % misses.size();
  }
}
BENCHMARK(BM_HashFindMiss);

}  // namespace

BENCHMARK_MAIN();
