#pragma once

namespace corvane::app {

// What the main screen asks about the system it runs on and that a desktop does not have:
// the system version its feature gates test, and the device orientation. Settable for tests
// and programs; process-wide; main thread.
struct SystemVersion {
  int major = 17;
  int minor = 0;
  bool isAtLeast(int wantMajor, int wantMinor) const {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  }
};

enum class DeviceOrientation {
  unknown,
  portrait,
  portraitUpsideDown,
  landscapeLeft,
  landscapeRight,
  faceUp,
  faceDown
};

class MainScreenEnvironment {
 public:
  static SystemVersion systemVersion();
  static void setSystemVersion(SystemVersion version);
  static DeviceOrientation orientation();
  static void setOrientation(DeviceOrientation orientation);
  // Back to the defaults: version 17.0, portrait.
  static void reset();
};

}  // namespace corvane::app
