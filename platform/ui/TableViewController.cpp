/*
 * Gives a list screen its table. loadView builds a table the size of the key window, or the phone
 * size when there is no window, and viewDidLoad makes the controller that table's data source and
 * delegate.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Window.h"

namespace corvane::ui {

void TableViewController::loadView() {
  auto window = Window::keyWindow();
  const Size size = window ? window->bounds().size : Window::sizeFor(DeviceIdiom::phone);
  auto table = TableView::make(Rect{{0, 0}, size});
  tableView = table;
  setView(table);
}

void TableViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  auto table = tableView.lock();
  if (!table) return;
  auto self = shared_from_this();
  table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(self));
  table->setTableDelegate(std::dynamic_pointer_cast<TableViewDelegate>(self));
}

}  // namespace corvane::ui
