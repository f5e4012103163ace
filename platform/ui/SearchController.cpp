/*
 * Joins a search bar to an overlay view that dims the screen below the bar and holds the results
 * controller's view. The bar's observer drives setActive: beginning to edit or typing turns the
 * search on, cancel turns it off, and typing while on updates the results' visibility and tells
 * the updater. Turning on puts the overlay into the bar's topmost ancestor below the window,
 * starting at the bar's bottom edge. Turning off removes it, sends disappearance calls to the
 * results if they were shown and takes the keyboard from the field. make is required because
 * construct uses shared_from_this.
 */
#include "platform/ui/SearchController.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace corvane::ui {
namespace {

const Color kDim = Color::rgba8(0x0a, 0x0d, 0x24, 0x99);

}  // namespace

std::shared_ptr<SearchController> SearchController::make(
    std::shared_ptr<ViewController> searchResultsController) {
  std::shared_ptr<SearchController> search(
      new SearchController(std::move(searchResultsController)));
  search->construct();
  return search;
}

SearchController::SearchController(std::shared_ptr<ViewController> searchResultsController)
    : results_(std::move(searchResultsController)) {}

void SearchController::construct() {
  searchBar_ = SearchBar::make();
  searchBar_->sizeToFit();
  // The results become a child of the search, which owns them.
  if (results_) addChild(results_);
  std::weak_ptr<SearchController> weak =
      std::static_pointer_cast<SearchController>(shared_from_this());
  SearchBar::Observer observer;
  observer.didBeginEditing = [weak] {
    if (auto self = weak.lock()) self->setActive(true);
  };
  observer.textDidChange = [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The first typed change while inactive only activates, because setActive already updates the
    // results and notifies the updater; returning avoids doing both twice.
    if (!self->active_) {
      self->setActive(true);
      return;
    }
    self->updateResultsVisibility();
    self->notifyUpdater();
  };
  observer.cancelled = [weak] {
    if (auto self = weak.lock()) self->setActive(false);
  };
  searchBar_->setObserver(std::move(observer));
}

void SearchController::loadView() {
  auto overlay = View::make();
  std::weak_ptr<SearchController> weak =
      std::static_pointer_cast<SearchController>(shared_from_this());
  // A tap on the dimmed screen (where no results cover it) ends the search.
  overlay->setTapAction([weak] {
    if (auto self = weak.lock()) self->setActive(false);
  });
  setView(overlay);
}

void SearchController::setActive(bool active) {
  // Repeated calls with the same value do nothing, so the updater never hears a start twice.
  if (active == active_) return;
  auto self = shared_from_this();
  active_ = active;
  if (active) {
    showOverScreen();
    // The field is asked for the keyboard only when it is not already editing, as when
    // didBeginEditing caused the activation.
    if (auto field = searchBar_->searchTextField(); field && !field->isEditing()) {
      field->becomeFirstResponder();
    }
    updateResultsVisibility();
    notifyUpdater();
    return;
  }
  // resultsShown_ keeps appearance and disappearance calls paired: disappearance goes out only
  // after appearance did.
  if (resultsShown_ && results_) {
    resultsShown_ = false;
    results_->beginDisappearance(false);
    results_->endDisappearance(false);
  }
  view()->removeFromSuperview();
  if (auto field = searchBar_->searchTextField()) field->resignFirstResponder();
}

void SearchController::showOverScreen() {
  auto overlay = view();
  overlay->setBackgroundColor(dimsBackgroundDuringPresentation ? std::optional(kDim)
                                                               : std::nullopt);
  // The screen is the top of the bar's view tree; the search covers it below the bar.
  std::shared_ptr<View> screen = searchBar_;
  // Climbs until the parent is missing or is a Window; screen ends as the highest ancestor below
  // the window.
  for (auto up = screen->superview(); up && !dynamic_cast<Window*>(up.get());
       up = screen->superview()) {
    screen = up;
  }
  // A bar in no view tree, or placed straight in a window, shows no overlay, yet active_ stays
  // true.
  if (screen == searchBar_) return;
  // The bar's bottom edge in screen coordinates, capped at the screen's bottom. Example: a bar at
  // y 100, 56 high, in a screen 800 high gives top 156 and an overlay 644 high.
  const double top =
      std::min(searchBar_->convertToView({0, searchBar_->bounds().height()}, screen.get()).y,
               screen->bounds().maxY());
  overlay->setFrame(Rect::make(screen->bounds().x(), top, screen->bounds().width(),
                               screen->bounds().maxY() - top));
  screen->addSubview(overlay);
  if (results_) {
    auto list = results_->view();
    list->setFrame(overlay->bounds());
    // The results start hidden; updateResultsVisibility shows them once the text is not empty.
    list->setHidden(true);
    overlay->addSubview(list);
  }
}

void SearchController::updateResultsVisibility() {
  if (!results_ || !active_) return;
  // A missing field counts as empty text.
  const bool show = !searchBar_->text().value_or("").empty();
  results_->view()->setHidden(!show);
  // Hidden is set on every call, but appearance calls go out only when the shown state changes.
  if (show == resultsShown_) return;
  resultsShown_ = show;
  if (show) {
    results_->beginAppearance(false);
    results_->endAppearance(false);
  } else {
    results_->beginDisappearance(false);
    results_->endDisappearance(false);
  }
}

void SearchController::notifyUpdater() {
  if (auto updater = searchResultsUpdater()) updater->updateSearchResults(*this);
}

bool SearchController::dismissShownSelf(bool) {
  // Dismissing an inactive search reports that nothing was dismissed.
  if (!active_) return false;
  setActive(false);
  return true;
}

}  // namespace corvane::ui
