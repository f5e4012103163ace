/*
 * Music page: back and mute images fit their buttons at load, each appearance restarts the page's
 * track through MusicPlayback, and mute stops it after a haptic.
 */
#include "Corvane/screens/InfoTwoUIViewController.h"

#include "Corvane/screens/MusicPlayback.h"

namespace corvane::app {

void InfoTwoUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  fitButtonImages({btnBack, btnMute});
}

void InfoTwoUIViewController::viewWillAppear(bool animated) {
  DetailUIViewController::viewWillAppear(animated);
  MusicPlayback::play(currentBgmVersion);
}

void InfoTwoUIViewController::actionMute() {
  playMediumImpact();
  MusicPlayback::stop();
}

}  // namespace corvane::app
