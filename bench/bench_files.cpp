// FindFile over ten packs of 1,000 names each: names found in the last pack
// and names found in none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/MemoryManager.h"
#include "engine/core/MessageManager.h"
#include "engine/resources/FileManager.h"
#include "engine/resources/PackWriter.h"
#include "os/TemporaryFolder.h"

namespace {

// Writes ten packs to a temporary folder, hands that folder to one file manager and times FindFile
// on it. Both benchmarks share this fixture, built on first use, so writing the packs stays out of
// the timed loops. The names looked up as hits come from the function that named the entries,
// which keeps the two in step.
constexpr int kPacks = 10;
constexpr int kNamesPerPack = 1000;

std::string EntryName(int pack, int i) {
  char name[64];
  std::snprintf(name, sizeof(name), "Data\\Textures\\pack%d\\texture_%04d.tga", pack, i);
  return name;
}

class CTenPacks {
 public:
  CTenPacks() {
    if (m_folder.empty()) std::abort();
    for (int p = 0; p < kPacks; ++p) {
      CPackWriter writer;
      for (int i = 0; i < kNamesPerPack; ++i) writer.Add(EntryName(p, i), "x");
      std::string error;
      if (!writer.WriteTo((m_folder / ("pack" + std::to_string(p) + ".pak")).string(), error)) std::abort();
    }
    m_memory.Initialise(&m_messages);
    files.Initialise(&m_messages, &m_memory, m_folder.c_str());
  }
  // files is declared first and so is destroyed last, after the memory manager and the temporary
  // folder. Shutdown is called here while both still exist.
  ~CTenPacks() {
    files.Shutdown();
    m_memory.Release();
  }

  CFileManager files;

 private:
  os::CTemporaryFolder m_scratch{"bench_files-"};
  // Initialised from m_scratch, so it must stay declared after it.
  const std::filesystem::path m_folder{m_scratch.Path()};
  CMessageManager m_messages;  // not initialised: no log is written
  CMemoryManager m_memory;
};

CTenPacks& Packs() {
  // Google Benchmark may call a benchmark function several times to settle the iteration count.
  // The static keeps one set of packs for all those calls, until the program exits.
  static CTenPacks packs;
  return packs;
}

void BM_FindFileHitInLastPack(benchmark::State& state) {
  CTenPacks& packs = Packs();
  std::vector<std::string> names;
  // Steps of 37 from 0 to 999 give 28 names spread over pack 9.
  for (int i = 0; i < kNamesPerPack; i += 37) names.push_back(EntryName(kPacks - 1, i));
  size_t k = 0;
  for (auto _ : state) {
    const int handle = packs.files.FindFile(names[k].c_str());
    benchmark::DoNotOptimize(handle);
    if (handle < 0) state.SkipWithError("not found");
    k = (k + 1) % names.size();
  }
}
BENCHMARK(BM_FindFileHitInLastPack);

void BM_FindFileMiss(benchmark::State& state) {
  CTenPacks& packs = Packs();
  for (auto _ : state) {
    const int handle = packs.files.FindFile("Data\\Textures\\missing\\texture.tga");
    benchmark::DoNotOptimize(handle);
  }
}
BENCHMARK(BM_FindFileMiss);

}  // namespace

BENCHMARK_MAIN();
