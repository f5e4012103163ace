#pragma once

#include <memory>

#include "platform/ui/SearchBar.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

class SearchController;

// Told what to show whenever the search starts and whenever its text changes. Held weakly.
class SearchResultsUpdating {
 public:
  virtual ~SearchResultsUpdating() = default;
  virtual void updateSearchResults(SearchController& controller) = 0;
};

// A search over a screen: the search bar, which the screen puts where it wants it, and the
// controller that lists the results (its child, owned by the search).
//
// Editing the bar's text starts the search: the screen below the bar is dimmed and, while the
// text is not empty, the results controller's view covers it. The search shows over the screen
// whose view holds the bar (its whole tree, not the window), so what the screen shows above the
// bar stays usable. The updater hears every start and every typed change. The search ends when
// the results controller (or the search itself) is dismissed, when the dimmed part is tapped or
// when the cancel button is pressed: the results go, the field gives up the keyboard and its
// text stays.
//
// Lives in a std::shared_ptr (make()); the updater is held weakly. Main thread only.
class SearchController : public ViewController {
 public:
  static std::shared_ptr<SearchController> make(
      std::shared_ptr<ViewController> searchResultsController);

  const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
  std::shared_ptr<ViewController> searchResultsController() const { return results_; }
  std::shared_ptr<SearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }
  void setSearchResultsUpdater(std::weak_ptr<SearchResultsUpdating> updater) {
    updater_ = std::move(updater);
  }

  // Kept for the screen's sake; there is no navigation bar to hide.
  bool hidesNavigationBarDuringPresentation = true;
  // Whether the screen below the bar is dimmed while the search is on.
  bool dimsBackgroundDuringPresentation = true;

  bool isActive() const { return active_; }
  void setActive(bool active);

  // The dimming and the results, over the screen while the search is on (the search's view).
  void loadView() override;

 protected:
  explicit SearchController(std::shared_ptr<ViewController> searchResultsController);
  bool dismissShownSelf(bool animated) override;

 private:
  void construct();
  void showOverScreen();
  void updateResultsVisibility();
  void notifyUpdater();

  std::shared_ptr<SearchBar> searchBar_;
  std::shared_ptr<ViewController> results_;
  std::weak_ptr<SearchResultsUpdating> updater_;
  bool active_ = false;
  bool resultsShown_ = false;
};

}  // namespace corvane::ui
