/*
 * Shows the saved cities as a table. Rows come from rows_, read in full on first appearance and
 * applied as changes on later ones. Each cell shows the row's stored weather and local time, then
 * asks the weather service again for its place. Answers go through a ServiceSession made on first
 * use. newestRequests_ keeps only the latest request per row. The injected decrypt function
 * decrypts each answer, which is then written to the visible cell, the database and the kept row.
 * Local times come from an injected zoneAt or from CityData loaded after the table is drawn. A tap
 * on a title makes that city current, a swipe deletes any row but the device's place, and a pull
 * reads every row again.
 */
#include "Corvane/cities/CityListUIViewController.h"

#include <algorithm>
#include <cmath>

#include "Corvane/cities/AddCityUIViewController.h"
#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/SettingUtility.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefreshHeader.h"

namespace corvane::app {

using foundation::Console;

// Background of the swipe delete action, given as 0–255 channels scaled to 0–1.
const ui::Color CityListUIViewController::kDeleteColor =
    ui::Color::rgba(91 / 255.0, 121 / 255.0, 223 / 255.0, 1);

namespace {

// Side, in points, of the swipe action's icon.
constexpr double kActionImageSide = 30;

// `image` redrawn into a square of `side` points at `scale` pixels a point, without smoothing
// (the picture is pixel art).
std::shared_ptr<const ui::Image> redrawn(const std::shared_ptr<const ui::Image>& image, double side,
                                         double scale) {
  // Nearest-neighbour scaling: each target pixel copies the source pixel at the same fraction of
  // the width and height, so pixel edges stay hard. With side 30 and scale 3 the result is a
  // 90-pixel square; for a 64-pixel-wide source, target x 89 reads column 89*64/90 = 63, the last
  // one. Four bytes are copied per pixel into the RGBA target. An image without a bitmap comes
  // back unchanged.
  if (!image || !image->bitmap()) return image;
  const ui::Bitmap& source = *image->bitmap();
  // At least one pixel, so a zero side still yields a bitmap.
  const int pixels = std::max(1, static_cast<int>(std::lround(side * scale)));
  ui::Bitmap bitmap = ui::Bitmap::rgba(pixels, pixels);
  for (int y = 0; y < pixels; ++y) {
    const int sy = std::min(source.height - 1, y * source.height / pixels);
    for (int x = 0; x < pixels; ++x) {
      const int sx = std::min(source.width - 1, x * source.width / pixels);
      const auto* from =
          &source
               .data[static_cast<std::size_t>(sy * source.bytesPerRow + sx * source.bytesPerPixel)];
      auto* to = &bitmap.data[static_cast<std::size_t>(y * bitmap.bytesPerRow + x * 4)];
      std::copy(from, from + 4, to);
    }
  }
  // The scale is stored with the bitmap so the image measures `side` points; the name carries
  // over.
  return ui::Image::fromBitmap(std::move(bitmap), scale, image->name());
}

double screenScale() {
  // Pads count as 2 pixels a point, every other model as 3.
  return system::DeviceModel::isPad(system::DeviceModel::current()) ? 2.0 : 3.0;
}

}  // namespace

std::shared_ptr<CityListUIViewController> CityListUIViewController::make(
    Dependencies dependencies) {
  // A missing decrypt function is filled with the service's worker-thread one, so callers may
  // leave it empty.
  if (!dependencies.decrypt) dependencies.decrypt = shared::ServiceSession::decryptOnWorker();
  return std::shared_ptr<CityListUIViewController>(
      new CityListUIViewController(std::move(dependencies)));
}

CityListUIViewController::CityListUIViewController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  // Fixed at construction; it picks the row height, the font sizes and the cell layout.
  isPad = system::DeviceModel::isPad(system::DeviceModel::current());
}

DatabaseUtility& CityListUIViewController::db() {
  if (!db_) db_.emplace();
  return *db_;
}

// ---- Life cycle ---------------------------------------------------------------------------

void CityListUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // The token is read from user defaults each time the view loads.
  accessToken = PublicFunction::userDefaultsString(GlobalConfig::accessTokenKey);
  session_.reset();  // the next request carries this token
  for (const auto& button : {btnAddCity.lock(), btnBack.lock()}) {
    if (button && button->imageView()) {
      button->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
    }
  }
  setupTable();
  // With an injected zoneAt, no CityData load is started.
  if (!dependencies_.zoneAt) {
    // The rows are drawn at once; their local times come with the time zones.
    std::weak_ptr<CityListUIViewController> weak =
        std::static_pointer_cast<CityListUIViewController>(shared_from_this());
    CityData::whenReady([weak](const std::shared_ptr<const CityData::Loaded>& data) {
      if (auto self = weak.lock()) self->timeZonesReady(data);
    });
  }
}

// Holding the data keeps it alive for CityData::current while this screen lives. Only the cells on
// screen get their local time now; the others get it when they are configured again. A cell whose
// weatherId has no kept row is left as it is.
void CityListUIViewController::timeZonesReady(std::shared_ptr<const CityData::Loaded> data) {
  cityData_ = std::move(data);
  auto table = tableCityList.lock();
  if (!table) return;
  for (const auto& visible : table->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<CityUITableViewCell>(visible);
    const json::Value* row = cell ? rows_.find(cell->weatherId) : nullptr;
    auto label = cell ? cell->labelTime.lock() : nullptr;
    if (row && label) {
      label->setText(localTimeText((*row)["latitude"].asDouble(), (*row)["longitude"].asDouble()));
    }
  }
}

void CityListUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
  // The first appearance reads every row. Later ones, such as coming back from the add screen,
  // apply only what changed.
  if (loaded_) {
    showChangedCities();
  } else {
    loadCities();
  }
}

void CityListUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
}

void CityListUIViewController::setupTable() {
  auto table = tableCityList.lock();
  if (!table) return;
  auto self = std::static_pointer_cast<CityListUIViewController>(shared_from_this());
  table->setTableDelegate(self);
  table->setDataSource(self);
  const bool pad = isPad;
  const std::weak_ptr<ui::TableView> weakTable = table;
  // Each new cell is built for the pad or phone layout and the table's current width, or 390
  // points if the table is gone by then.
  table->registerCell(std::string(GlobalConfig::cellIdentifier), [pad, weakTable] {
    auto shown = weakTable.lock();
    return CityUITableViewCell::make(std::string(GlobalConfig::cellIdentifier), pad,
                                     shown ? shown->bounds().width() : 390);
  });
  setAutomaticallyAdjustsScrollViewInsets(false);
  // No rules under the last row.
  table->separatorColor = std::nullopt;
  std::weak_ptr<CityListUIViewController> weak = self;
  // The refresh header reaches the screen through a weak pointer, so the table does not keep the
  // screen alive.
  table->setRefreshHeader(ui::RefreshHeader::make(
      [weak] {
        if (auto screen = weak.lock()) screen->pullToRefresh();
      },
      kRefreshHeaderHeight));
}

// ---- Rows ---------------------------------------------------------------------------------

void CityListUIViewController::loadCities() {
  // Only the setting "temperature_f" changes the unit, to imperial; any other setting leaves
  // temperature_uint as it is.
  if (SettingUtility().temperature == "temperature_f") temperature_uint = "imperial";
  rows_.reload();
  // From now on, appearances go through showChangedCities instead of a full read.
  loaded_ = true;
  if (auto table = tableCityList.lock()) table->reloadData();
}

void CityListUIViewController::showChangedCities() {
  const CityRows::Changes changes = rows_.changes();
  auto table = tableCityList.lock();
  if (!table) return;
  // A full reread of the rows simply reloads the table.
  if (changes.reloaded) {
    table->reloadData();
    return;
  }
  // Rows that changed meanwhile show their values without asking for weather again; the
  // list's own answers are among them.
  for (const int index : changes.changedAt) {
    // cellForRow gives no cell for a row off screen; such rows show their new values when
    // configured.
    auto cell = std::dynamic_pointer_cast<CityUITableViewCell>(table->cellForRow({0, index}));
    if (cell) showRow(*cell, rows_.at(index));
  }
  if (changes.added == 0) return;
  // Added rows are taken to be at the end: with 5 rows now and 2 added, rows 3 and 4 are inserted.
  std::vector<ui::IndexPath> added;
  for (int index = rows_.count() - changes.added; index < rows_.count(); ++index) {
    added.push_back({0, index});
  }
  table->insertRows(added, ui::TableViewRowAnimation::automatic);
}

int CityListUIViewController::numberOfRows(ui::TableView&, int) {
  return rows_.count();
}

std::optional<double> CityListUIViewController::heightForRow(ui::TableView&, ui::IndexPath) {
  return isPad ? CityUITableViewCell::kPadHeight : CityUITableViewCell::kPhoneHeight;
}

std::shared_ptr<ui::TableViewCell> CityListUIViewController::cellForRow(ui::TableView& table,
                                                                        ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<CityUITableViewCell>(
      table.dequeueReusableCell(std::string(GlobalConfig::cellIdentifier)));
  // Out-of-range rows and cells of another type are returned untouched.
  if (!cell || indexPath.row < 0 || indexPath.row >= rows_.count()) return cell;
  cell->selectionStyle = ui::TableViewCellSelectionStyle::none;
  configureCell(*cell, rows_.at(indexPath.row));
  return cell;
}

void CityListUIViewController::configureCell(CityUITableViewCell& cell, const json::Value& row) {
  showRow(cell, row);
  // A row that did not read has no id and no place to ask about.
  if (cell.weatherId == 0) return;
  // Every configure sends a request, so a row scrolled back into view asks again; newestRequests_
  // keeps only the last answer.
  refreshCityWeather(cell.weatherId, row["latitude"].asDouble(), row["longitude"].asDouble());
}

void CityListUIViewController::showRow(CityUITableViewCell& cell, const json::Value& row) {
  const std::int64_t weatherId = row["weatherId"].asInt64();
  // Set first: the tap action, cellShowing and timeZonesReady all find the row through the cell's
  // weatherId.
  cell.weatherId = weatherId;
  if (auto mark = cell.imageIsCurrentLocation.lock()) {
    mark->setHidden(!row["is_current_location"].asBool());
  }
  if (auto mark = cell.imageIsShowCurrent.lock()) mark->setHidden(!row["is_show_current"].asBool());
  const std::string city = row["location_city"].asText();
  const std::string country = row["location_country"].asText();
  if (auto title = cell.labelTitle.lock()) {
    title->setText(city);
    PublicFunction::applyLabelFont(*title, city, isPad ? 42 : 32);
    // One action a cell, for the row it shows when tapped.
    std::weak_ptr<CityListUIViewController> weak =
        std::static_pointer_cast<CityListUIViewController>(shared_from_this());
    std::weak_ptr<CityUITableViewCell> weakCell =
        std::static_pointer_cast<CityUITableViewCell>(cell.shared_from_this());
    title->setTapAction([weak, weakCell] {
      auto self = weak.lock();
      auto shown = weakCell.lock();
      if (self && shown) self->makeCityCurrent(shown->weatherId);
    });
  }
  if (auto subtitle = cell.labelSubtitle.lock()) {
    // The subtitle falls back to the city when the country is empty. Both labels take their font
    // from the city text.
    subtitle->setText(country.empty() ? city : country);
    PublicFunction::applyLabelFont(*subtitle, city, isPad ? 15 : 13);
  }
  if (auto label = cell.labelTemperature.lock()) {
    label->setText(shared::roundedText(row["temperature_current"].asDouble()));
  }
  if (auto label = cell.labelTime.lock()) {
    label->setText(localTimeText(row["latitude"].asDouble(), row["longitude"].asDouble()));
  }
  if (auto icon = cell.imageIcon.lock()) {
    const std::string name = row["weather_icon"].asText();
    // An empty icon name shows "blank".
    icon->setImage(ui::Image::named(name.empty() ? "blank" : name));
  }
  if (auto label = cell.labelRange.lock()) {
    label->setText(shared::roundedText(row["temperature_min"].asDouble()) + " ~ " +
                   shared::roundedText(row["temperature_max"].asDouble()));
  }
}

std::string CityListUIViewController::localTimeText(double latitude, double longitude) const {
  // The coordinates are narrowed to float for the lookup. The zone comes from zoneAt first, then
  // from the loaded time zones. English uses the 12-hour pattern, other languages the 24-hour one.
  // The time is the main loop's now, so a virtual clock gives a fixed text.
  const auto lat = static_cast<float>(latitude);
  const auto lon = static_cast<float>(longitude);
  std::string zone;
  if (dependencies_.zoneAt) {
    zone = dependencies_.zoneAt(lat, lon);
  } else if (cityData_ && cityData_->timeZones) {
    zone = cityData_->timeZones->zoneIdentifier(lat, lon);
  } else {
    return "";  // until the time zones come
  }
  const std::string_view pattern = PublicFunction::currentLanguageCode() == "en"
                                       ? PublicFunction::timeFormat12AmPm
                                       : PublicFunction::timeFormat24;
  foundation::DateFormatter formatter(std::string(pattern),
                                      foundation::DateFormatter::currentLocaleIdentifier(), zone);
  return formatter.string(foundation::MainLoop::main().now());
}

// ---- Weather of a row ---------------------------------------------------------------------

void CityListUIViewController::refreshCityWeather(std::int64_t weatherId, double latitude,
                                                  double longitude) {
  // Without an HTTP client no request is made, and the row keeps its stored weather.
  if (!dependencies_.http) return;
  setSpinner(true);
  // begin marks this request as the row's newest; older ones still in flight are dropped when they
  // return.
  const std::uint64_t request = newestRequests_.begin(weatherId);
  std::weak_ptr<CityListUIViewController> weak =
      std::static_pointer_cast<CityListUIViewController>(shared_from_this());
  session().request(shared::ServiceStep::weather, latitude, longitude,
                    [weak, weatherId, request](foundation::Result<std::string> answer) {
                      if (auto self = weak.lock()) {
                        self->handleCityWeatherResponse(answer, weatherId, request);
                      }
                    });
}

// Built on first use with the token read in viewDidLoad and this screen's timeout. Failures are
// printed under the name refreshCityWeather.
shared::ServiceSession& CityListUIViewController::session() {
  if (!session_) {
    shared::ServiceSession::Options options;
    options.http = dependencies_.http;
    options.weatherTimeoutSeconds = kRequestTimeoutSeconds;
    options.token = accessToken;
    options.printFailure = [](shared::ServiceStep, const foundation::Error& error) {
      Console::print(shared::failureLine("refreshCityWeather", error));
    };
    session_ = shared::ServiceSession::make(std::move(options));
  }
  return *session_;
}

void CityListUIViewController::handleCityWeatherResponse(
    const foundation::Result<std::string>& answer, std::int64_t weatherId, std::uint64_t request) {
  // An answer the session does not accept ends the handling here.
  if (!session().accepted(shared::ServiceStep::weather, answer)) return;
  // An answer overtaken by a newer request of its row is not worth decrypting.
  if (!newestRequests_.isNewest(request, weatherId)) return;
  std::weak_ptr<CityListUIViewController> weak =
      std::static_pointer_cast<CityListUIViewController>(shared_from_this());
  // The decrypt function calls back later, so the screen is held weakly across it.
  dependencies_.decrypt(*answer, [weak, weatherId, request](std::string clear) {
    if (auto self = weak.lock()) self->weatherDecrypted(clear, weatherId, request);
  });
}

void CityListUIViewController::weatherDecrypted(const std::string& clear, std::int64_t weatherId,
                                                std::uint64_t request) {
  // The row may have been asked again while this text was decrypted: only the newest answer
  // reaches the cell and the table.
  if (!newestRequests_.finish(request, weatherId)) return;
  // A text without current weather leaves the row and its cell as they were.
  const auto weather = session().weather(clear, shared::unitSystemNamed(temperature_uint));
  if (!weather) return;
  const shared::CurrentConditions& current = weather->record.current;
  // Values are taken in the screen's unit system, the same one stored with them, so temp, min and
  // max match temperature_uint.
  const shared::MeasuredValues& values = current.in(shared::unitSystemNamed(temperature_uint));
  const double temp = values.temp;
  const double min = values.minTemp;
  const double max = values.maxTemp;
  const std::string icon = PublicFunction::weatherIconName(current.phrase);
  // A cell that shows another row by now keeps that row's values.
  if (auto cell = cellShowing(weatherId)) {
    if (auto label = cell->labelTemperature.lock()) label->setText(shared::roundedText(temp));
    if (auto label = cell->labelRange.lock()) {
      label->setText(shared::roundedText(min) + " ~ " + shared::roundedText(max));
    }
    if (auto view = cell->imageIcon.lock()) view->setImage(ui::Image::named(icon));
  }
  // The database and the kept row are updated even when no cell shows the row.
  db().updateCityWeather(weatherId, icon, temperature_uint, temp, min, max);
  // The row as kept shows the same values when its cell is configured again.
  if (json::Value* kept = rows_.find(weatherId)) {
    kept->set("temperature_current", temp);
    kept->set("temperature_min", min);
    kept->set("temperature_max", max);
    kept->set("weather_icon", icon);
    kept->set("temperature_uint", temperature_uint);
  }
  setSpinner(false);
}

std::shared_ptr<CityUITableViewCell> CityListUIViewController::cellShowing(
    std::int64_t weatherId) const {
  auto table = tableCityList.lock();
  if (!table) return nullptr;
  for (const auto& visible : table->visibleCells()) {
    auto cell = std::dynamic_pointer_cast<CityUITableViewCell>(visible);
    if (cell && cell->weatherId == weatherId) return cell;
  }
  return nullptr;
}

void CityListUIViewController::setSpinner(bool spinning) {
  if (auto header = headerView.lock()) header->setLoading(spinning);
}

// ---- Pull, swipe, tap ---------------------------------------------------------------------

void CityListUIViewController::pullToRefresh() {
  // Every row is read again and the table reloaded, so visible cells ask for weather again through
  // configureCell. The pull indicator closes kRefreshSeconds later, not when the answers arrive.
  playMediumImpact();
  rows_.reload();
  if (auto table = tableCityList.lock()) table->reloadData();
  std::weak_ptr<CityListUIViewController> weak =
      std::static_pointer_cast<CityListUIViewController>(shared_from_this());
  foundation::MainLoop::main().asyncAfter(kRefreshSeconds, [weak] {
    if (auto self = weak.lock()) self->endRefreshing();
  });
}

void CityListUIViewController::endRefreshing() {
  auto table = tableCityList.lock();
  if (!table) return;
  if (auto header = table->refreshHeader()) header->endRefreshing();
}

std::vector<ui::ContextualAction> CityListUIViewController::trailingSwipeActions(
    ui::TableView&, ui::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= rows_.count()) return {};
  const json::Value& row = rows_.at(indexPath.row);
  // The device's own place cannot be deleted.
  if (DatabaseUtility::isDeviceLocationRow(row)) return {};
  // The id is captured rather than the index; deleteFromSwipe looks the row up again.
  const std::int64_t weatherId = row["weatherId"].asInt64();
  ui::ContextualAction action;
  action.style = ui::ContextualActionStyle::normal;
  action.image = redrawn(ui::Image::named("038-cancel"), kActionImageSide, screenScale());
  action.backgroundColor = kDeleteColor;
  action.hidesWhenSelected = true;
  action.transition = ui::SwipeScaleTransition{0.15, 0.8, 0.5};
  std::weak_ptr<CityListUIViewController> weak =
      std::static_pointer_cast<CityListUIViewController>(shared_from_this());
  // Deletion is posted to a later loop turn, and completion(true) is reported at once, so the
  // swipe closes before the row goes.
  action.handler = [weak, weatherId](std::function<void(bool)> completion) {
    playMediumImpact();
    foundation::MainLoop::main().async([weak, weatherId] {
      if (auto self = weak.lock()) self->deleteFromSwipe(weatherId);
    });
    if (completion) completion(true);
  };
  return {action};
}

void CityListUIViewController::deleteFromSwipe(std::int64_t weatherId) {
  // The row's place now, not where it was when the action was made: a second tap, or a list
  // read again meanwhile, must not remove another row.
  const auto index = rows_.indexOf(weatherId);
  if (!index) return;
  // The order keeps numberOfRows in step: the database row, then rows_, and only then the table
  // row, so the count matches when deleteRows runs.
  db().deleteCity(weatherId);
  rows_.remove(*index);
  if (auto table = tableCityList.lock()) {
    table->deleteRows({ui::IndexPath{0, *index}}, ui::TableViewRowAnimation::fade);
  }
}

void CityListUIViewController::makeCityCurrent(std::int64_t weatherId) {
  playMediumImpact();
  // The city is made current in the database, and then the list closes.
  db().setCurrentCity(weatherId);
  dismiss(true);
}

void CityListUIViewController::actionBack() {
  playMediumImpact();
  dismiss(true);
}

void CityListUIViewController::openAddCity() {
  // A row the add screen saves shows here through showChangedCities when this screen next appears.
  presentScreen<AddCityUIViewController>(AddCityUIViewController::kStoryboardIdentifier);
}

}  // namespace corvane::app
