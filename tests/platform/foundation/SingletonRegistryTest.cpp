/*
 * Checks that reset callbacks registered with SingletonRegistry put state back. The end of a
 * TestEnvironment resets this file's own singleton, the Bundle localization and the UserDefaults
 * suite switch, and resetAll does the same directly. A ResettableLazy value is made again only
 * after a reset.
 */
#include "platform/foundation/SingletonRegistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ResettableLazy.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::foundation {
namespace {

// A singleton of the tests' own, added as a new one would be.
std::string& lastWord() {
  static std::string word = "fresh";
  return word;
}
// Registers the reset at static initialisation, before any test runs; the returned bool is kept
// only so the call happens.
[[maybe_unused]] const bool kRegistered =
    SingletonRegistry::add("SingletonRegistryTest", [] { lastWord() = "fresh"; });

TEST(SingletonRegistry, aTestEnvironmentHandsEachTestFreshSingletons) {
  const auto languages = Bundle::main().preferredLocalizations();
  {
    testing::TestEnvironment env;
    lastWord() = "left behind";
    Bundle::setPreferredLocalizationForTesting("zh-Hans");
    UserDefaults::setSuitesUnavailableForTesting(true);
  }
  EXPECT_EQ(lastWord(), "fresh");
  EXPECT_EQ(Bundle::main().preferredLocalizations(), languages);
  testing::TestEnvironment env;
  EXPECT_NE(UserDefaults::suite("group.test"), nullptr);
  // A second registration under a known name changes nothing.
  EXPECT_TRUE(SingletonRegistry::add("SingletonRegistryTest", [] { lastWord() = "other"; }));
  lastWord() = "again";
  SingletonRegistry::resetAll();
  EXPECT_EQ(lastWord(), "fresh");
}

TEST(SingletonRegistry, aLazyValueIsMadeOnceUntilTheSingletonsAreReset) {
  // Static, so it outlives each call and is registered once under its own name; made counts how
  // often the factory ran.
  static ResettableLazy<int> value("SingletonRegistryTest.lazy");
  int made = 0;
  auto make = [&made] { return ++made; };
  EXPECT_EQ(value.get(make), 1);
  EXPECT_EQ(value.get(make), 1);
  SingletonRegistry::resetAll();
  EXPECT_EQ(value.get(make), 2);
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace corvane::foundation
