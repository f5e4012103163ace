#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace corvane::ui {

class SearchBar;

// Hears from a search bar. Held weakly.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidEndEditing(SearchBar& bar) { (void)bar; }
  // The text changed by typing.
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {
    (void)bar;
    (void)text;
  }
  // The keyboard's search (return) key.
  virtual void searchBarSearchButtonClicked(SearchBar& bar) { (void)bar; }
  virtual void searchBarCancelButtonClicked(SearchBar& bar) { (void)bar; }
};

enum class SearchBarStyle { defaultStyle, prominent, minimal };
enum class BarStyle { defaultStyle, black };

// A search field with a magnifying glass, its placeholder and, when asked for, a cancel
// button. The text field itself ("searchField") and its placeholder label are reachable, so a
// screen can give them its own font and colours. A minimal bar draws no background of its
// own. The search key is the field's return key. The field holds at most kMaxCharacters: a
// search text is a few words, and every keystroke searches the whole of it.
//
// Lives in a std::shared_ptr (make()); the delegate is held weakly. Main thread only.
class SearchBar : public View {
 public:
  static constexpr double kHeight = 56;
  static constexpr std::size_t kMaxCharacters = 256;

  static std::shared_ptr<SearchBar> make(Rect frame = {});

  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }

  // The field's text; nullopt only when the field has been taken away.
  std::optional<std::string> text() const;
  void setText(std::string text);
  const std::optional<std::string>& placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::optional<std::string> placeholder);

  const std::shared_ptr<TextField>& searchTextField() const { return field_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

  SearchBarStyle searchBarStyle() const { return style_; }
  void setSearchBarStyle(SearchBarStyle style);
  BarStyle barStyle = BarStyle::defaultStyle;
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows);
  bool showsSearchResultsButton = false;
  bool showsBookmarkButton = false;
  bool showsScopeBar = false;

  // The bar's own height at the given width.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

  // Whoever presents the bar's search (a search controller) hears about editing and typing
  // before the delegate does. One observer; setting another replaces it.
  struct Observer {
    std::function<void()> didBeginEditing;
    std::function<void()> textDidChange;
    std::function<void()> cancelled;
  };
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 protected:
  explicit SearchBar(Rect frame);

 private:
  void construct();
  void editingBegan();
  void editingEnded();
  void textChanged();
  void searchPressed();
  void cancelPressed();

  std::shared_ptr<TextField> field_;
  std::shared_ptr<ImageView> glass_;
  std::shared_ptr<Button> cancel_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  SearchBarStyle style_ = SearchBarStyle::defaultStyle;
  bool showsCancel_ = false;
  Observer observer_;
};

}  // namespace corvane::ui
