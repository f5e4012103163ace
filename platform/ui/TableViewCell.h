#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::ui {

enum class TableViewCellStyle { basic, subtitle, value1, value2 };
enum class TableViewCellSelectionStyle { none, defaultStyle };

// A row of a table view. Content goes into `contentView`; the text label is made on first use.
// A cell taken from the reuse pool gets prepareForReuse() first.
class TableViewCell : public View {
 public:
  static std::shared_ptr<TableViewCell> make(std::string reuseIdentifier,
                                             TableViewCellStyle style = TableViewCellStyle::basic);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }
  std::shared_ptr<View> contentView() const { return contentView_; }
  std::shared_ptr<Label> textLabel();
  std::shared_ptr<Label> detailTextLabel();
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::defaultStyle;
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  virtual void prepareForReuse();
  void layoutSubviews() override;

 protected:
  TableViewCell(std::string reuseIdentifier, TableViewCellStyle style);
  // Makes the content view; call from factories of subclasses.
  void setUp();

 private:
  std::string reuseIdentifier_;
  TableViewCellStyle style_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  bool selected_ = false;
};

}  // namespace corvane::ui
