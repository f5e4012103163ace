#include "platform/foundation/LazyLibrary.h"

#include <gtest/gtest.h>
#include <math.h>

namespace corvane::foundation {
namespace {

LazyLibrary& mathLibrary() {
  static LazyLibrary library("libm.so.6");
  return library;
}

TEST(LazyLibraryTest, callsAFunctionOfALibraryLoadedOnFirstUse) {
  EXPECT_TRUE(mathLibrary().isLoaded());
  // j0 (a Bessel function) has no C++ overloads, so its type names one function.
  EXPECT_EQ(CORVANE_LAZY_FUNCTION(mathLibrary(), j0)(0.0), 1.0);
}

TEST(LazyLibraryTest, aLibraryThatIsNotThereSaysWhyAndStaysUnloaded) {
  LazyLibrary missing("libcorvane-no-such-library.so.0");
  EXPECT_NE(missing.load().find("libcorvane-no-such-library.so.0"), std::string::npos);
  EXPECT_FALSE(missing.isLoaded());
}

}  // namespace
}  // namespace corvane::foundation
