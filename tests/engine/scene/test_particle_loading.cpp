// Reading particle files, the default system that replaces a file the engine
// refuses, and the table of systems.
#include <cmath>
#include <iterator>

#include "engine/core/Exceptions.h"
#include "shared/base/LittleEndian.h"
#include "tests/engine/scene/ParticleFixture.h"

namespace particle_test {
namespace {

using ParticleLoadTest = ParticleTest;

// Packs particle files built in memory, loads them through the particle manager and compares
// emitters, surface, ring sizes and sprite groups with what went in. An emitter's ring holds
// trunc(rate x lifetime x 1.1) particles, and the rings lie one after another in the system's
// shared array, so many expected numbers follow from those two inputs. LoadSystem answers a
// refused file with false and the default system, whereas Load called on the system itself leaves
// it empty. The last tests use the slot numbers handed out by the managers to find memory or
// groups that were not given back.
constexpr size_t kFirstBlock = 24;  // header and the two counts

// A failed ASSERT here leaves this helper but not the test that called it, so the caller goes on
// to its own checks.
void ExpectDefaultSystem(const CParticleSystem& system) {
  ASSERT_FALSE(system.IsEmpty());
  ASSERT_EQ(system.GetEmitterCount(), 1u);
  // 120 x 0.3 x 1.1 = 39.6, cut to 39. The one emitter takes the whole array.
  EXPECT_EQ(system.GetTotalCapacity(), 39u);
  const SEmitter& e = *system.GetEmitter(0);
  EXPECT_TRUE(e.enabled);
  EXPECT_EQ(e.rate, 120.0f);
  EXPECT_EQ(e.lifetime, 0.3f);
  EXPECT_EQ(e.directionSpread.x, 1.0f);
  EXPECT_EQ(e.capacity, 39);
  EXPECT_EQ(e.first, 0);
  EXPECT_FALSE(e.useColours);
  const SSurfaceLayer& layer = system.GetSurface().layers[0];
  EXPECT_STREQ(layer.name, "empty");
  // Blending one to one tells this surface from the empty one given for a missing surface file,
  // which has the same layer name but no flags.
  EXPECT_EQ(layer.flags, SurfaceBlend_);
  EXPECT_EQ(layer.blendSrc, BlendOne_);
  EXPECT_EQ(layer.blendDst, BlendOne_);
}

// The two emitters differ in nearly each field, so values read from the wrong block show up. The
// first leaves colours and attractors unset, the second sets both.
TEST_F(ParticleLoadTest, ReadsEveryFieldOfEveryEmitterAndTheSurfaceBeside) {
  SEmitter a = PlainEmitter(100.0f, 0.5f);  // a ring of 55
  a.position = SVector3(1.0f, 2.0f, 3.0f);
  a.onTime = 0.25f;
  a.offTime = 0.75f;
  SEmitter b = PlainEmitter(20.0f, 1.0f);  // a ring of 22
  b.enabled = false;
  b.acceleration = SVector3(0.0f, 0.0f, -9.5f);
  b.attractorCount = 2;
  // Each attractor has its own values, including a negative strength, which must be kept and not
  // refused.
  b.attractors[0] = SAttractor{SVector3(4.0f, 5.0f, 6.0f), 7.0f, 0.5f, 0.25f};
  b.attractors[1] = SAttractor{SVector3(-1.0f, -2.0f, -3.0f), -4.0f, 2.0f, 3.0f};
  b.useColours = true;
  for (int k = 0; k < SEmitter::kColourCount; ++k)
    b.colours[k] = SVector3(0.1f * static_cast<float>(k), 0, 1);
  // The stated total of 100 exceeds the 55 + 22 = 77 the rings need. That is allowed, and the
  // system keeps the file's total.
  Start({{kPsfName, PsfBytes({a, b}, 100)},
         {kSrfName, SrfBytes("empty", BlendSrcAlpha_, BlendOneMinusSrcAlpha_)}});

  bool loaded = false;
  CParticleSystem* system = LoadFire(&loaded);
  ASSERT_TRUE(loaded) << Errors();
  EXPECT_EQ(system->GetTotalCapacity(), 100u);
  ASSERT_EQ(system->GetEmitterCount(), 2u);
  const SEmitter& first = *system->GetEmitter(0);
  const SEmitter& second = *system->GetEmitter(1);
  EXPECT_EQ(first.position.z, 3.0f);
  EXPECT_EQ(first.onTime, 0.25f);
  EXPECT_EQ(first.offTime, 0.75f);
  EXPECT_EQ(first.capacity, 55);
  EXPECT_EQ(first.first, 0);
  EXPECT_FALSE(second.enabled);
  EXPECT_EQ(second.acceleration.z, -9.5f);
  ASSERT_EQ(second.attractorCount, 2u);
  EXPECT_EQ(second.attractors[1].position.y, -2.0f);
  EXPECT_EQ(second.attractors[1].strength, -4.0f);
  EXPECT_EQ(second.attractors[1].quadratic, 3.0f);
  EXPECT_TRUE(second.useColours);
  // The value is 0.1 x 11 worked out in float, so it is compared within rounding, unlike the
  // values that are stored and read back bit for bit.
  EXPECT_FLOAT_EQ(second.colours[11].x, 1.1f);
  EXPECT_EQ(second.capacity, 22);
  // The second ring starts where the first one's 55 places end, and its next place to fill begins
  // there too, not at 0.
  EXPECT_EQ(second.first, 55);
  EXPECT_EQ(second.next, 55);

  EXPECT_EQ(system->GetSurface().layers[0].blendSrc, BlendSrcAlpha_);
  EXPECT_EQ(system->GetSurface().layers[0].blendDst, BlendOneMinusSrcAlpha_);
  EXPECT_TRUE(system->IsEmitting());
  // One sprite group per emitter, each as large as its ring.
  ASSERT_NE(GroupOf(*system, 0), nullptr);
  ASSERT_NE(GroupOf(*system, 1), nullptr);
  EXPECT_EQ(GroupOf(*system, 0)->GetCapacity(), 55);
  EXPECT_EQ(GroupOf(*system, 1)->GetCapacity(), 22);
}

TEST_F(ParticleLoadTest, MissingSurfaceFileGivesTheEmptySurfaceAndStillLoads) {
  Start({{kPsfName, PsfBytes({PlainEmitter(10.0f, 1.0f)})}});
  bool loaded = false;
  CParticleSystem* system = LoadFire(&loaded);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(HasError("fire.srf")) << Errors();
  EXPECT_STREQ(system->GetSurface().layers[0].name, "empty");
  // The layer is plain, without blending. The file itself loaded, so nothing of the default system
  // may appear.
  EXPECT_EQ(system->GetSurface().layers[0].flags, 0);
}

// A good file of one emitter with two attractors, changed by each case.
std::string GoodFile() {
  // 24 bytes of header and counts, 234 fixed bytes for the emitter and 2 x 24 for the attractors
  // make 306, the length the cases below cut and patch.
  SEmitter e = PlainEmitter(10.0f, 1.0f);
  e.attractorCount = 2;
  return PsfBytes({e});
}

// A file laid out field by field from the format table in docs/formats/psf.md,
// not by the project's writer, so a writer and reader that agree on a mistake
// are caught.
TEST_F(ParticleLoadTest, AFileLaidOutFromTheFormatTableReadsFieldForField) {
  std::string b;
  const auto u32 = [&b](uint32_t v) { le::AppendU32(b, v); };
  const auto f32 = [&b](float v) { le::AppendF32(b, v); };
  const auto vec = [&](float x, float y, float z) { f32(x), f32(y), f32(z); };
  u32(0);  // file size, set below
  b += "OVPSF";
  // Three filler bytes bring the version to offset 12, the emitter count to 16 and the total to
  // 20.
  b += std::string(3, '\0');
  u32(100);                                                  // version
  u32(1);                                                    // emitters
  u32(40);                                                   // total capacity
  b += '\1';                                                 // enabled
  f32(0.5f), f32(0.25f);                                     // on time, off time
  vec(1.0f, 2.0f, 3.0f);                                     // position
  vec(0.0f, 0.0f, 1.0f);                                     // direction
  vec(0.1f, 0.2f, 0.3f);                                     // direction spread
  f32(12.0f);                                                // rate
  f32(4.0f), f32(0.5f);                                      // speed, speed spread
  f32(0.75f), f32(0.125f);                                   // size, size spread
  f32(2.5f);                                                 // lifetime
  f32(0.9f);                                                 // damping
  vec(0.0f, 0.0f, -9.8f);                                    // acceleration
  u32(1);                                                    // attractors
  vec(5.0f, 6.0f, 7.0f), f32(-2.0f), f32(0.5f), f32(0.25f);  // position, strength, linear, quadratic
  b += '\1';                                                 // use colours
  // Red rises from 0 to 1 while blue falls from 1 to 0, so reversed keys or swapped channels would
  // fail the checks on the first and last colour.
  for (int k = 0; k < 12; ++k) vec(static_cast<float>(k) / 11.0f, 0.5f, 1.0f - static_cast<float>(k) / 11.0f);
  // The 234 bytes are the emitter without attractors: 89 up to and including the attractor count,
  // 1 for the colour switch and 12 x 12 for the colours. The remaining 24 are the one attractor,
  // which sits between those parts.
  ASSERT_EQ(b.size(), 24u + 234u + 24u);
  PutU32(b, 0, static_cast<uint32_t>(b.size()));

  Start({{kPsfName, b}, {kSrfName, SrfBytes("empty", 4, 5)}});
  bool loaded = false;
  CParticleSystem* system = LoadFire(&loaded);
  ASSERT_TRUE(loaded) << Errors();
  EXPECT_EQ(system->GetTotalCapacity(), 40u);
  ASSERT_EQ(system->GetEmitterCount(), 1u);
  const SEmitter& e = *system->GetEmitter(0);
  // Exact comparison is right here, since the same 32-bit floats are written and read without
  // arithmetic.
  EXPECT_TRUE(e.enabled);
  EXPECT_EQ(e.onTime, 0.5f);
  EXPECT_EQ(e.offTime, 0.25f);
  EXPECT_EQ(e.position.z, 3.0f);
  EXPECT_EQ(e.direction.z, 1.0f);
  EXPECT_EQ(e.directionSpread.y, 0.2f);
  EXPECT_EQ(e.rate, 12.0f);
  EXPECT_EQ(e.speed, 4.0f);
  EXPECT_EQ(e.speedSpread, 0.5f);
  EXPECT_EQ(e.size, 0.75f);
  EXPECT_EQ(e.sizeSpread, 0.125f);
  EXPECT_EQ(e.lifetime, 2.5f);
  EXPECT_EQ(e.damping, 0.9f);
  EXPECT_EQ(e.acceleration.z, -9.8f);
  ASSERT_EQ(e.attractorCount, 1u);
  EXPECT_EQ(e.attractors[0].position.y, 6.0f);
  EXPECT_EQ(e.attractors[0].strength, -2.0f);
  EXPECT_EQ(e.attractors[0].linear, 0.5f);
  EXPECT_EQ(e.attractors[0].quadratic, 0.25f);
  EXPECT_TRUE(e.useColours);
  EXPECT_EQ(e.colours[0].z, 1.0f);
  EXPECT_EQ(e.colours[11].x, 1.0f);
  EXPECT_EQ(e.capacity, 33);  // trunc (2.5 x 12 x 1.1)
}

TEST_F(ParticleLoadTest, BytesAfterTheLastEmitterAreNotRead) {
  // The size field counts them, so the file is whole; reading stops after
  // the last emitter.
  std::string bytes = GoodFile() + std::string(30, '\xAB');
  // The size has to include the added bytes; left as it was, the file would be refused, as the
  // "junk" case below shows.
  PutU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
  Start({{kPsfName, bytes}, {kSrfName, SrfBytes("empty", 4, 5)}});
  bool loaded = false;
  CParticleSystem* system = LoadFire(&loaded);
  ASSERT_TRUE(loaded) << Errors();
  EXPECT_TRUE(Errors().empty()) << Errors();
  ASSERT_EQ(system->GetEmitterCount(), 1u);
  EXPECT_EQ(system->GetEmitter(0)->attractorCount, 2u);
  EXPECT_EQ(system->GetEmitter(0)->capacity, 11);
}

TEST_F(ParticleLoadTest, RefusedFilesGiveTheDefaultSystemWithAnErrorLine) {
  // "%s" stands for the case's own path.
  const std::string format = "Incorrect %s file format";
  const struct {
    const char* name;
    // A lambda without captures converts to this plain function pointer, so a case that needs data
    // must build it inside its own body.
    std::string (*make)();
    std::string error;
  } cases[] = {
      {"cut short, size field kept", [] { return GoodFile().substr(0, 100); }, format},
      {"cut inside the emitter, size field fixed",
       [] {
         // 296 bytes remain, more than the 24 + 234 an emitter needs at the least. The file passes
         // the first check on its length and fails later, while the emitter is being read.
         std::string bytes = GoodFile().substr(0, GoodFile().size() - 10);
         PutU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
         return bytes;
       },
       "Failed to read"},
      {"cut inside the header", [] { return GoodFile().substr(0, 10); }, "Failed to read"},
      {"size field smaller than the file", [] { return GoodFile() + "junk"; }, format},
      {"wrong magic",
       [] {
         std::string bytes = GoodFile();
         // Offset 8 is the last of the five magic letters, so a comparison that stopped early
         // would miss the change.
         bytes[8] = 'X';
         return bytes;
       },
       format},
      {"version 99",
       [] {
         std::string bytes = GoodFile();
         PutU32(bytes, 12, 99);
         return bytes;
       },
       "Incorrect %s format version, current is 100"},
      {"five attractors",
       [] {
         std::string bytes = GoodFile();
         // The attractor count lies 85 bytes into the emitter.
         PutU32(bytes, kFirstBlock + 85, 5);
         // Three more records go in after the two present, and the size is corrected below. The
         // file is then complete for five attractors, so the count itself must be what is refused.
         bytes.insert(kFirstBlock + 89 + 2 * 24, std::string(3 * 24, '\0'));
         PutU32(bytes, 0, static_cast<uint32_t>(bytes.size()));
         return bytes;
       },
       format},
      {"emitters need more than the total", [] { return PsfBytes({PlainEmitter(120.0f, 0.3f)}, 38); },
       format},
      {"more emitters than the file holds",
       [] {
         std::string bytes = GoodFile();
         // Two emitters take at least 2 x 234 = 468 bytes, but 282 follow the counts.
         PutU32(bytes, 16, 2);
         return bytes;
       },
       format},
      {"emitter count near 2^32",
       [] {
         std::string bytes = GoodFile();
         PutU32(bytes, 16, 0xFFFFFFF0u);
         return bytes;
       },
       format},
      {"total capacity near 2^32", [] { return PsfBytes({PlainEmitter(10.0f, 1.0f)}, 0xFFFFFFFFu); }, format},
      {"negative rate", [] { return PsfBytes({PlainEmitter(-10.0f, 1.0f)}, 0); }, format},
      {"not a number as lifetime", [] { return PsfBytes({PlainEmitter(10.0f, std::nanf(""))}, 0); }, format},
      {"header and three bytes",
       [] { return std::string("\x13\x00\x00\x00OVPSF\x01\x02\x03\x64\x00\x00\x00\xff\xfe\xfd", 19); },
       "Failed to read"},
  };
  std::vector<std::pair<std::string, std::string>> entries = {{kSrfName, SrfBytes("empty", 4, 5)}};
  for (size_t i = 0; i < std::size(cases); ++i)
    entries.push_back({"Data\\Particle Systems\\case" + std::to_string(i) + ".psf", cases[i].make()});
  // The files go into one pack, named by their index in the table, so the loop below can rebuild
  // each name.
  Start(entries);

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string name = "case" + std::to_string(i) + ".psf";
    std::string error = cases[i].error;
    if (error.find("%s") != std::string::npos)
      error.replace(error.find("%s"), 2, "Data\\Particle Systems\\" + name);
    // Only messages added from here on are searched; otherwise a line from an earlier case could
    // satisfy this one.
    const int before = messages.GetCount();
    CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
    // Each case gets a new slot, so the default system found in it cannot be left over from the
    // case before.
    EXPECT_FALSE(particles.LoadSystem(system, name.c_str()));
    ExpectDefaultSystem(*system);
    bool found = false;
    for (int m = before; m < messages.GetCount(); ++m)
      found = found || (messages.GetKind(m) == CMessageManager::Error_ &&
                        std::strstr(messages.GetText(m), error.c_str()) != nullptr);
    EXPECT_TRUE(found) << "expected an error with \"" << error << "\", got: " << Errors();
  }
}

TEST_F(ParticleLoadTest, MissingFileGivesTheDefaultSystem) {
  Start();
  CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
  EXPECT_FALSE(particles.LoadSystem(system, "none.psf"));
  ExpectDefaultSystem(*system);
  EXPECT_TRUE(HasError("Data\\Particle Systems\\none.psf")) << Errors();
  // The default system runs like any other: a steady spray from the origin.
  system->Activate();
  // Ten frames of 20000 microseconds are 0.2 s, and 120 a second gives 24 particles. None has
  // reached its life of 0.3 s, and the ring of 39 is not yet full. The margin of one allows for
  // rounding in the emission.
  for (int frame = 0; frame < 10; ++frame) Frame(20000);
  EXPECT_NEAR(GroupOf(*system, 0)->GetCount(), 24, 1);
}

TEST_F(ParticleLoadTest, SixtyFifthSystemIsFatal) {
  Start();
  // Slots are handed out in order from 0, and the loop takes the last one, 63.
  for (int i = 0; i < CParticleSystemManager::kCapacity; ++i) EXPECT_EQ(particles.AllocateSystem(), i);
  try {
    particles.AllocateSystem();
    FAIL() << "the 65th system was given a slot";
  } catch (const SFatalErrorExceptionStruct& fatal) {
    EXPECT_STREQ(fatal.message, "Particle System manager: buffer is overflowed");
  }
  // 64 is the first index past the table.
  EXPECT_EQ(particles.GetSystem(64), nullptr);
  EXPECT_EQ(particles.GetSystem(-1), nullptr);
}

TEST_F(ParticleLoadTest, LoadingAgainOrFailingHalfWayKeepsNothingOfTheOldSystem) {
  // Attractors make the blocks long enough that the cut file still seems to
  // hold both emitters: the second is cut after the arrays were taken.
  SEmitter pulled = PlainEmitter(10.0f, 1.0f);
  pulled.attractorCount = 4;
  // Each emitter takes 234 + 4 x 24 = 330 bytes, so the file has 684 and keeps 634 after the cut.
  // Two emitters without attractors would need 24 + 468 = 492, which is why the early length check
  // passes.
  std::string cut = PsfBytes({pulled, pulled});
  cut.resize(cut.size() - 50);
  PutU32(cut, 0, static_cast<uint32_t>(cut.size()));
  Start({{kPsfName, PsfBytes({PlainEmitter(10.0f, 1.0f), PlainEmitter(10.0f, 1.0f)})},
         {"Data\\Particle Systems\\cut.psf", cut},
         {kSrfName, SrfBytes("empty", 1, 1)}});
  CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
  ASSERT_TRUE(particles.LoadSystem(system, "fire.psf"));
  // The second load into the same system must release the first one's two groups before it creates
  // its own, or the slots below would be 2 and 3.
  ASSERT_TRUE(particles.LoadSystem(system, "fire.psf"));
  EXPECT_EQ(system->GetGroupSlot(0), 0) << "the first load's groups were given back";
  EXPECT_EQ(system->GetGroupSlot(1), 1);

  // A load that fails after its arrays were allocated gives them back.
  system->Reset();
  // A one-byte block is taken and freed just to learn which slot the memory manager gives next. If
  // the failed load leaves a block behind, the second probe lands in another slot.
  void* probe = memory.Allocate(1, false);
  const int32_t freeSlot = CMemoryManager::HeaderOf(probe)->index;
  memory.Free(probe);
  // Load is called on the system directly, because LoadSystem would put the default system in its
  // place and take memory and groups again.
  EXPECT_FALSE(system->Load(&messages, &memory, &files, &timer, &shaders, &groups, "cut.psf"));
  EXPECT_TRUE(HasError("Failed to read")) << Errors();
  EXPECT_TRUE(system->IsEmpty());
  probe = memory.Allocate(1, false);
  const int32_t slotAfter = CMemoryManager::HeaderOf(probe)->index;
  EXPECT_EQ(slotAfter, freeSlot) << "a block of the failed load is still taken";
  memory.Free(probe);
  // Group 0 being free shows that both the Reset and the failed load gave their groups back.
  EXPECT_EQ(groups.CreateGroup(), 0) << "no sprite group is held";
}

TEST_F(ParticleLoadTest, ShutdownGivesBackEverySpriteGroup) {
  // Two emitters in each of two systems hold four groups, so a Shutdown that released just one
  // system or one emitter would leave some taken.
  StartWith({PlainEmitter(10.0f, 1.0f), PlainEmitter(10.0f, 1.0f)});
  LoadFire();
  LoadFire();
  particles.Shutdown();
  EXPECT_EQ(groups.CreateGroup(), 0);
  particles.Shutdown();  // harmless a second time
}

}  // namespace
}  // namespace particle_test
