// One frame of a particle system: births at the steady rate, the on/off
// cycle, the ring, motion, colour over life, death, and the sprite groups
// refilled with the living particles.
#include <cmath>
#include <cstdlib>

#include "tests/engine/scene/ParticleFixture.h"

namespace particle_test {
namespace {

constexpr int64_t k50Fps = 20000;  // microseconds

using ParticleUpdateTest = ParticleTest;

TEST_F(ParticleUpdateTest, BirthsAtTheSteadyRateCarryTheFraction) {
  // Two seconds of life: nothing dies within the second that is counted.
  StartWith({PlainEmitter(120.0f, 2.0f)});
  CParticleSystem* system = LoadFire();
  ASSERT_EQ(system->GetEmitter(0)->capacity, 264);
  int before = 0;
  for (int frame = 1; frame <= 50; ++frame) {
    Frame(k50Fps);
    const int alive = Alive(*system);
    const int born = alive - before;
    EXPECT_TRUE(born == 2 || born == 3) << "frame " << frame << " gave " << born << " births";
    EXPECT_EQ(GroupOf(*system, 0)->GetCount(), alive) << "frame " << frame;
    before = alive;
  }
  EXPECT_NEAR(before, 120, 1);
}

TEST_F(ParticleUpdateTest, OnOffCycleBirthsOnlyInTheOnHalfAndDropsWhatThePauseOwes) {
  SEmitter e = PlainEmitter(120.0f, 3.0f);
  e.onTime = 0.5f;
  e.offTime = 0.5f;
  StartWith({e});
  CParticleSystem* system = LoadFire();
  int before = 0;
  for (int frame = 1; frame <= 100; ++frame) {
    Frame(k50Fps);
    const int alive = Alive(*system);
    const int born = alive - before;
    before = alive;
    const int inCycle = (frame - 1) % 50 + 1;  // frame 1..50 of the current second
    if (inCycle <= 24) {
      EXPECT_TRUE(born == 2 || born == 3) << "frame " << frame << " gave " << born;
    } else if (inCycle >= 26 && inCycle <= 49) {
      EXPECT_EQ(born, 0) << "frame " << frame << " is in the pause";
    }
  }
  // About 60 in each on half, nothing made up for the pauses.
  EXPECT_NEAR(before, 120, 6);
}

TEST_F(ParticleUpdateTest, RingOverwritesItsOldestParticle) {
  // 0.28 s x 128 per second x 1.1 gives a ring of 39.
  StartWith({PlainEmitter(128.0f, 0.28f)});
  CParticleSystem* system = LoadFire();
  SEmitter& e = *system->GetEmitter(0);
  ASSERT_EQ(e.capacity, 39);
  e.lifetime = 10.0f;              // so that no particle dies before the ring is round
  const float dt = 1.0f / 128.0f;  // exactly one birth per frame
  for (int frame = 1; frame <= 39; ++frame) system->Update(dt);
  EXPECT_EQ(Alive(*system), 39);
  EXPECT_EQ(e.next, e.first);
  const float oldest = system->GetParticle(0)->life;

  system->Update(dt);  // the 40th birth
  EXPECT_EQ(Alive(*system), 39);
  EXPECT_EQ(GroupOf(*system, 0)->GetCount(), 39);
  EXPECT_EQ(e.next, e.first + 1);
  EXPECT_FLOAT_EQ(system->GetParticle(0)->life, 10.0f - dt) << "particle 0 is the newest";
  EXPECT_NEAR(system->GetParticle(1)->life, oldest, 1e-4f) << "particle 1 is now the oldest";
}

TEST_F(ParticleUpdateTest, AFrameOwingMoreThanTheRingLeavesTheRingWhereTheBirthsWouldHaveLeftIt) {
  StartWith({PlainEmitter(10.0f, 1.0f)});  // a ring of 11
  CParticleSystem* system = LoadFire();
  SEmitter& e = *system->GetEmitter(0);
  ASSERT_EQ(e.capacity, 11);
  e.rate = 250.0f;
  e.lifetime = 10.0f;
  system->Update(0.1f);  // 25 births owed: the ring goes round twice and three more
  EXPECT_EQ(Alive(*system), 11);
  EXPECT_EQ(e.next, e.first + 3);
}

TEST_F(ParticleUpdateTest, EmitterWithoutRoomGivesBirthToNothing) {
  // 0.005 s x 100 per second x 1.1 gives a ring of 0, placed at the very end
  // of the particle array.
  StartWith({PlainEmitter(10.0f, 2.0f), PlainEmitter(100.0f, 0.005f)});
  CParticleSystem* system = LoadFire();
  ASSERT_EQ(system->GetEmitter(1)->capacity, 0);
  ASSERT_EQ(static_cast<uint32_t>(system->GetEmitter(1)->first), system->GetTotalCapacity());
  for (int frame = 0; frame < 10; ++frame) system->Update(0.1f);
  EXPECT_EQ(GroupOf(*system, 1)->GetCount(), 0);
  EXPECT_EQ(Alive(*system), 10) << "the first emitter's ring is untouched";
}

TEST_F(ParticleUpdateTest, ParticleIsShownForItsLifetimeAndDiesAfter) {
  SEmitter e = PlainEmitter(10.0f, 0.3f);
  e.onTime = 0.15f;  // births in the first frame only
  e.offTime = 100.0f;
  StartWith({e});
  CParticleSystem* system = LoadFire();
  const int expected[] = {1, 1, 1, 0};
  for (int frame = 0; frame < 4; ++frame) {
    system->Update(0.1f);
    EXPECT_EQ(GroupOf(*system, 0)->GetCount(), expected[frame]) << "frame " << frame + 1;
  }
}

TEST_F(ParticleUpdateTest, BirthDrawsSpeedThenDirectionZYXThenSize) {
  SEmitter e = PlainEmitter(2.0f, 1.0f);
  e.speed = 4.0f;
  e.speedSpread = 1.0f;
  e.direction = SVector3(1.0f, 2.0f, 3.0f);
  e.directionSpread = SVector3(0.5f, 0.25f, 0.125f);
  e.size = 0.5f;
  e.sizeSpread = 0.2f;
  StartWith({e});
  CParticleSystem* system = LoadFire();

  std::srand(1234);
  const float s = RandomAround(4.0f, 1.0f);
  const float z = RandomAround(3.0f, 0.125f);
  const float y = RandomAround(2.0f, 0.25f);
  const float x = RandomAround(1.0f, 0.5f);
  const float size = RandomAround(0.5f, 0.2f);
  const SVector3 velocity = SVector3(x, y, z).Normalised() * s;

  std::srand(1234);
  system->Update(0.5f);  // one birth; damping 1 and no forces keep its velocity
  const SParticle& p = *system->GetParticle(0);
  ASSERT_TRUE(p.alive);
  EXPECT_FLOAT_EQ(p.velocity.x, velocity.x);
  EXPECT_FLOAT_EQ(p.velocity.y, velocity.y);
  EXPECT_FLOAT_EQ(p.velocity.z, velocity.z);
  EXPECT_FLOAT_EQ(p.size, size);
}

TEST_F(ParticleUpdateTest, AccelerationAttractorAndDampingMoveTheParticle) {
  SEmitter e = PlainEmitter(2.0f, 1.0f);
  e.acceleration = SVector3(0.0f, 0.0f, -6.0f);
  e.damping = 0.25f;  // half the velocity kept after 0.5 s
  e.attractorCount = 1;
  e.attractors[0] = SAttractor{SVector3(3.0f, 4.0f, 0.0f), 10.0f, 1.0f, 0.0f};  // pull (3, 4, 0) x 10 / 6
  StartWith({e});
  CParticleSystem* system = LoadFire();
  system->SetTransform(SMatrix4::Translation(SVector3(100.0f, 0.0f, 0.0f)));

  system->Update(0.5f);
  const SParticle& p = *system->GetParticle(0);
  ASSERT_TRUE(p.alive);
  // velocity = (5, 6.667, -6) x 0.5 s x 0.5 kept; position = velocity x 0.5 s.
  EXPECT_NEAR(p.velocity.x, 1.25f, 1e-5f);
  EXPECT_NEAR(p.velocity.y, 5.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(p.velocity.z, -1.5f, 1e-5f);
  EXPECT_NEAR(p.position.x, 0.625f, 1e-5f);
  EXPECT_NEAR(p.position.y, 5.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(p.position.z, -0.75f, 1e-5f);

  // The sprite is placed in world space by the system's transform.
  CSpriteGroup* group = GroupOf(*system, 0);
  ASSERT_EQ(group->GetCount(), 1);
  group->BuildCorners(SMatrix4::Identity());
  EXPECT_NEAR(group->GetCentre().x, 100.625f, 1e-4f);
  EXPECT_NEAR(group->GetCentre().y, 5.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(group->GetCentre().z, -0.75f, 1e-5f);
}

TEST(ParticleColourTest, ColourFollowsLifeFromIndexElevenAtBirthToZeroAtDeath) {
  SEmitter e = CParticleSystem::DefaultEmitter();
  e.useColours = true;
  e.lifetime = 2.0f;
  for (int k = 0; k < SEmitter::kColourCount; ++k)
    e.colours[k] = SVector3(static_cast<float>(k), 10.0f * static_cast<float>(k), 1.0f);
  const struct {
    float life;
    SVector3 colour;
  } cases[] = {
      {1.0f, SVector3(5.5f, 55.0f, 1.0f)},    // half life: the mean of colours 5 and 6
      {2.0f, SVector3(11.0f, 110.0f, 1.0f)},  // at birth: colour 11
      {0.0f, SVector3(0.0f, 0.0f, 1.0f)},     // at death: colour 0
  };
  for (const auto& c : cases) {
    const SVector3 colour = CParticleSystem::ColourAt(e, c.life);
    EXPECT_FLOAT_EQ(colour.x, c.colour.x) << "life " << c.life;
    EXPECT_FLOAT_EQ(colour.y, c.colour.y) << "life " << c.life;
    EXPECT_FLOAT_EQ(colour.z, c.colour.z) << "life " << c.life;
  }
  // A lifetime of 0 (a frame of no time) still picks a colour of the table.
  e.lifetime = 0.0f;
  const SVector3 still = CParticleSystem::ColourAt(e, 0.0f);
  EXPECT_FLOAT_EQ(still.x, 0.0f);
}

TEST_F(ParticleUpdateTest, EachEmitterRefillsItsOwnGroupAndADisabledOneIsLeftAsItIs) {
  StartWith({PlainEmitter(100.0f, 5.0f), PlainEmitter(50.0f, 5.0f)});
  CParticleSystem* system = LoadFire();
  for (int frame = 0; frame < 10; ++frame) Frame(k50Fps);
  CSpriteGroup* first = GroupOf(*system, 0);
  CSpriteGroup* second = GroupOf(*system, 1);
  ASSERT_NE(first, second);
  EXPECT_NEAR(first->GetCount(), 20, 1);
  EXPECT_NEAR(second->GetCount(), 10, 1);
  // The second ring follows the first one in the particle array.
  EXPECT_EQ(system->GetEmitter(1)->first, system->GetEmitter(0)->capacity);

  system->GetEmitter(1)->enabled = false;
  const int kept = second->GetCount();
  const uint32_t firstOfSecond = static_cast<uint32_t>(system->GetEmitter(1)->first);
  const float life = system->GetParticle(firstOfSecond)->life;
  for (int frame = 0; frame < 10; ++frame) Frame(k50Fps);
  EXPECT_EQ(second->GetCount(), kept);
  EXPECT_EQ(system->GetParticle(firstOfSecond)->life, life) << "a disabled emitter's particles do not age";
  EXPECT_NEAR(first->GetCount(), 40, 1);
}

TEST_F(ParticleUpdateTest, OnlyActiveSystemsAreRunByTheManager) {
  StartWith({PlainEmitter(100.0f, 5.0f)});
  CParticleSystem* system = particles.GetSystem(particles.AllocateSystem());
  ASSERT_TRUE(particles.LoadSystem(system, "fire.psf"));
  EXPECT_FALSE(system->IsActive());
  for (int frame = 0; frame < 5; ++frame) Frame(k50Fps);
  EXPECT_EQ(Alive(*system), 0);
  system->Activate();
  for (int frame = 0; frame < 5; ++frame) Frame(k50Fps);
  EXPECT_NEAR(Alive(*system), 10, 1);
}

}  // namespace
}  // namespace particle_test
