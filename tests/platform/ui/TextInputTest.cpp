// Typing: text fields, the window's routing of keyboard input, the search bar and the search
// controller over a screen, and pulling a list to refresh.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class TextInputTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
  std::shared_ptr<Window> window = Window::make();
};

TEST_F(TextInputTest, theWindowTypesIntoTheFieldBeingEditedCharacterByCharacter) {
  auto field = TextField::make(Rect::make(10, 10, 200, 30));
  auto other = TextField::make(Rect::make(10, 50, 200, 30));
  window->addSubview(field);
  window->addSubview(other);
  std::vector<ControlEvent> events;
  for (auto event : {ControlEvent::editingDidBegin, ControlEvent::editingChanged,
                     ControlEvent::editingDidEnd, ControlEvent::editingDidEndOnExit}) {
    field->addAction(event, [&events, event](Control&) { events.push_back(event); });
  }
  // Nothing is edited: typing goes nowhere.
  EXPECT_FALSE(window->wantsTextInput());
  window->insertText("x");
  EXPECT_EQ(field->text(), "");

  window->tap({50, 20});
  EXPECT_TRUE(field->isEditing());
  EXPECT_TRUE(window->wantsTextInput());
  EXPECT_EQ(window->textInputRect(), Rect::make(10, 10, 200, 30));
  window->insertText("Tok");
  window->insertText("東京");       // as an input method commits it
  window->insertText("e\xCC\x81");  // e and a combining accent: one character
  EXPECT_EQ(field->text(), "Tok東京e\xCC\x81");
  window->deleteBackward();
  EXPECT_EQ(field->text(), "Tok東京");
  window->deleteBackward();
  EXPECT_EQ(field->text(), "Tok東");
  // Code sets the text without an event.
  field->setText("Osaka");
  window->pressReturn();
  EXPECT_EQ(events,
            (std::vector<ControlEvent>{ControlEvent::editingDidBegin, ControlEvent::editingChanged,
                                       ControlEvent::editingChanged, ControlEvent::editingChanged,
                                       ControlEvent::editingChanged, ControlEvent::editingChanged,
                                       ControlEvent::editingDidEndOnExit}));
  // Another field takes the keyboard; the first ends its editing.
  other->becomeFirstResponder();
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(events.back(), ControlEvent::editingDidEnd);
  window->insertText("!");
  EXPECT_EQ(other->text(), "!");
  EXPECT_EQ(field->text(), "Osaka");

  // A field in another window gets nothing from this one.
  auto elsewhere = Window::make();
  auto far = TextField::make(Rect::make(0, 0, 100, 30));
  elsewhere->addSubview(far);
  far->becomeFirstResponder();
  window->insertText("?");
  EXPECT_EQ(far->text(), "");
  EXPECT_FALSE(window->wantsTextInput());
}

TEST_F(TextInputTest, aFieldKeepsUtf8WithinItsLengthWhateverIsPastedOrSet) {
  auto field = TextField::make(Rect::make(10, 10, 200, 30));
  window->addSubview(field);
  field->maxCharacters = 8;
  int changes = 0;
  field->addAction(ControlEvent::editingChanged, [&changes](Control&) { ++changes; });
  field->becomeFirstResponder();
  window->insertText("To\xFFkyo");
  EXPECT_EQ(field->text(), "To\xEF\xBF\xBDkyo");
  // A paste far past the bound keeps the characters that fit, clusters whole.
  window->insertText("e\xCC\x81" + std::string(100'000, 'x'));
  EXPECT_EQ(field->text(), "To\xEF\xBF\xBDkyoe\xCC\x81x");
  EXPECT_EQ(changes, 2);
  // Full: more typing changes nothing and says nothing.
  window->insertText("y");
  EXPECT_EQ(changes, 2);
  field->setText("\xC0" + std::string(20, 'z'));
  EXPECT_EQ(field->text(), "\xEF\xBF\xBDzzzzzzz");
}

// Records what the results updater hears and stands for a results list.
class Results : public ViewController, public SearchResultsUpdating, public SearchBarDelegate {
 public:
  std::vector<std::string> updates;
  int searches = 0;
  void updateSearchResults(SearchController& search) override {
    updates.push_back(search.searchBar()->text().value_or("?"));
  }
  void searchBarSearchButtonClicked(SearchBar&) override { ++searches; }
};

TEST_F(TextInputTest, aSearchCoversTheScreenBelowItsBarUntilTheResultsAreDismissed) {
  auto screen = View::make(window->bounds());
  window->addSubview(screen);
  auto results = std::make_shared<Results>();
  auto search = SearchController::make(results);
  search->setSearchResultsUpdater(results);
  auto bar = search->searchBar();
  bar->setDelegate(results);
  bar->setPlaceholder("Search");
  bar->setFrame(Rect::make(0, 40, window->bounds().width(), bar->bounds().height()));
  screen->addSubview(bar);
  EXPECT_EQ(bar->searchTextField()->placeholderLabel()->text(), "Search");

  bar->searchTextField()->becomeFirstResponder();
  ASSERT_TRUE(search->isActive());
  // Dimmed below the bar; the results show only once there is text.
  EXPECT_EQ(search->view()->superview(), screen);
  EXPECT_DOUBLE_EQ(search->view()->frame().y(), bar->frame().maxY());
  EXPECT_TRUE(results->view()->isHidden());
  window->insertText("t");
  window->insertText("o");
  EXPECT_FALSE(results->view()->isHidden());
  EXPECT_EQ(results->updates, (std::vector<std::string>{"", "t", "to"}));
  window->pressReturn();
  EXPECT_EQ(results->searches, 1);

  // The results controller dismissing itself ends the search; the text stays.
  bool done = false;
  results->dismiss(true, [&done] { done = true; });
  env.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_FALSE(search->isActive());
  EXPECT_EQ(search->view()->superview(), nullptr);
  EXPECT_FALSE(bar->searchTextField()->isEditing());
  EXPECT_EQ(bar->text(), "to");
}

TEST_F(TextInputTest, aPullPastTheHeaderRefreshesOnceUntilItIsEnded) {
  auto list = ScrollView::make(Rect::make(0, 0, 390, 400));
  list->setContentSize({390, 1200});
  int refreshes = 0;
  auto header = RefreshHeader::make([&refreshes] { ++refreshes; });
  list->setRefreshHeader(header);
  // Pulled less than the header's height: nothing.
  list->simulatePull(RefreshHeader::kDefaultHeight - 1);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(header->state(), RefreshState::idle);
  // A drag follows the finger above the top, up to twice the header.
  EXPECT_DOUBLE_EQ(list->draggedOffset({0, -500}).y, -2 * RefreshHeader::kDefaultHeight);
  list->simulatePull(RefreshHeader::kDefaultHeight + 5);
  env.runUntilIdle();
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(header->isRefreshing());
  EXPECT_TRUE(header->spinner()->isAnimating());
  EXPECT_DOUBLE_EQ(list->contentOffset().y, -RefreshHeader::kDefaultHeight);
  // A second pull while refreshing does not run the action again.
  list->simulatePull(RefreshHeader::kDefaultHeight * 2);
  env.runUntilIdle();
  EXPECT_EQ(refreshes, 1);
  header->endRefreshing();
  env.runUntilIdle();
  EXPECT_EQ(header->state(), RefreshState::idle);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
}

}  // namespace
}  // namespace corvane::ui
