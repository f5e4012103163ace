/*
 * Tests Layer animation bookkeeping on the main loop's virtual clock: keyed animations, their
 * values over time, removal after they finish, Transaction completion and sublayer order. spin
 * builds a cumulative rotation of one full turn per duration, so each repeat adds another turn,
 * and env.advance moves the loop clock to drive it.
 */
#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/foundation/MainLoop.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class LayerTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

std::shared_ptr<BasicAnimation> spin(double duration, double repeats) {
  auto a = BasicAnimation::make("transform.rotation.z");
  a->toValue = 2 * std::numbers::pi;
  a->duration = duration;
  a->cumulative = true;
  a->repeatCount = repeats;
  return a;
}

TEST_F(LayerTest, aLaterKeyReplacesTheEarlierAnimation) {
  auto layer = Layer::make();
  auto first = spin(0.6, 10);
  auto second = spin(1.0, 1);
  layer->add(first, "rotation");
  // Adding under a key that is already used replaces the earlier animation.
  layer->add(second, "rotation");
  layer->add(Transition::make(TransitionType::fade, 0.3), "fade");
  EXPECT_EQ(layer->animation("rotation"), second);
  // Keys come back sorted by name, not in the order they were added.
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"fade", "rotation"}));

  layer->removeAnimation("fade");
  EXPECT_EQ(layer->animation("fade"), nullptr);
  layer->removeAllAnimations();
  EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(LayerTest, animationsAreDrivenByTheLoopClock) {
  auto layer = Layer::make();
  auto a = spin(0.6, 10);
  layer->add(a, "spin");
  const double t0 = foundation::MainLoop::main().now();
  // add stamps beginTime with the loop's current time.
  EXPECT_EQ(a->beginTime, t0);

  struct Case {
    double at;
    double turns;  // cumulative: each repeat adds a full turn
  } cases[] = {{0, 0}, {0.3, 0.5}, {0.6, 1}, {0.9, 1.5}, {5.9, 9.0 + 5.0 / 6}, {6.0, 10}, {60, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_NEAR(a->valueAt(t0 + c.at), c.turns * 2 * std::numbers::pi,
                1e-5);  // clock seconds near 1.7e9 carry ~1e-7 s
  }
  env.advance(5.9);
  EXPECT_EQ(layer->animation("spin"), a);
  // At 6 s in total the animation has finished and is gone.
  env.advance(0.1);
  EXPECT_EQ(layer->animation("spin"), nullptr) << "finished animations are removed";
}

TEST_F(LayerTest, transactionCompletesWhenItsLastAnimationEnds) {
  auto layer = Layer::make();
  int done = 0;
  Transaction::begin();
  Transaction::setCompletionBlock([&] { ++done; });
  layer->add(Transition::make(TransitionType::fade, 0.3), "UITableViewReloadDataAnimationKey");
  layer->add(spin(0.5, 1), "spin");
  Transaction::commit();
  // The transaction waits for its longest animation, the 0.5 s spin, not the 0.3 s fade.
  env.advance(0.49);
  EXPECT_EQ(done, 0);
  env.advance(0.01);
  EXPECT_EQ(done, 1);

  Transaction::begin();
  Transaction::setCompletionBlock([&] { ++done; });
  Transaction::commit();
  // A transaction with no animations still completes, but on a later loop turn.
  EXPECT_EQ(done, 1) << "never inside commit";
  env.runUntilIdle();
  EXPECT_EQ(done, 2);
}

TEST_F(LayerTest, sublayersAreOwnedInOrder) {
  auto layer = Layer::make();
  auto a = GradientLayer::make();
  auto b = GradientLayer::make();
  layer->addSublayer(a);
  layer->addSublayer(b);
  // Adding a sublayer that is already present moves it to the end without duplicating it.
  layer->addSublayer(a);  // moves to the front
  ASSERT_EQ(layer->sublayers().size(), 2u);
  EXPECT_EQ(layer->sublayers().back(), a);
  EXPECT_EQ(a->superlayer(), layer);
  b->removeFromSuperlayer();
  EXPECT_EQ(layer->sublayers().size(), 1u);
  EXPECT_EQ(b->superlayer(), nullptr);
}

}  // namespace
}  // namespace corvane::ui
