#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace corvane::ui {

// A screen that is a list: it is its table's data source and delegate. The table is the
// `tableView` outlet when the controller's view comes from a scene (the scene's root owns it);
// otherwise loadView makes the root view a table. Subclasses supply the rows. Lives in a
// std::shared_ptr; main thread only.
class TableViewController : public ViewController,
                            public TableViewDataSource,
                            public TableViewDelegate {
 public:
  std::weak_ptr<TableView> tableView;

  // A table filling the screen, as the root view.
  void loadView() override;
  // Becomes the table's data source and delegate.
  void viewDidLoad() override;
};

}  // namespace corvane::ui
