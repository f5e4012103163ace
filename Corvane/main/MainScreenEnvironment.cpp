/*
 * Keeps the main screen's system version and orientation in two file-scope globals that the static
 * accessors read and write. reset restores the same defaults the globals start with.
 */
#include "Corvane/main/MainScreenEnvironment.h"

namespace corvane::app {

namespace {
SystemVersion gVersion;
DeviceOrientation gOrientation = DeviceOrientation::portrait;
}  // namespace

SystemVersion MainScreenEnvironment::systemVersion() {
  return gVersion;
}
void MainScreenEnvironment::setSystemVersion(SystemVersion version) {
  gVersion = version;
}
DeviceOrientation MainScreenEnvironment::orientation() {
  return gOrientation;
}
void MainScreenEnvironment::setOrientation(DeviceOrientation orientation) {
  gOrientation = orientation;
}
void MainScreenEnvironment::reset() {
  gVersion = SystemVersion{};
  gOrientation = DeviceOrientation::portrait;
}

}  // namespace corvane::app
