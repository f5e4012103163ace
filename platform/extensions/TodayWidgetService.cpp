/*
 * Serves the "today" widget inside the extension's process, and gives the host a typed client for
 * it. `handle` dispatches on the method name: "load" builds a fresh screen and context,
 * "displayMode" records the size the screen settles on, and "draw" renders the screen in a clipped
 * frame of that size, either at once or once it changes or a deadline passes. "tap" hit-tests a
 * point and reports the URLs opened since. All waiting draws share one repeating timer, which
 * `answerWaiting` stops once none are left. The client sends each request and turns the JSON
 * answer back into typed results.
 */
#include "platform/extensions/TodayWidgetService.h"

#include "platform/extensions/WidgetBundleService.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace corvane::extensions {

using foundation::ErrorKind;
using foundation::makeError;

namespace {

// What the drawn screen shows, front to back in tree order: for logs and tests.
void collect(const ui::View& view, json::Value& texts, json::Value& images) {
  // A hidden view, or one with alpha below 0.01, counts as invisible, and so does everything under
  // it, since the walk stops here.
  if (view.isHidden() || view.alpha() < 0.01) return;
  if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
    // A label with no text or with empty text adds nothing.
    if (label->text() && !label->text()->empty()) texts.append(*label->text());
  }
  if (const auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
    if (imageView->image()) images.append(imageView->image()->name());
  }
  // Depth-first, parent before subviews, so both arrays follow tree order.
  for (const auto& sub : view.subviews()) collect(*sub, texts, images);
}

// A tap as the screen would take it: the frontmost control or tapped view under the point.
bool tapAt(ui::View& view, ui::Point point) {
  // The point is in the superview's coordinates. A view that refuses the tap hides its whole
  // subtree from it.
  if (view.isHidden() || !view.isUserInteractionEnabled() || !view.frame().contains(point)) {
    return false;
  }
  // Converts the point into this view's own coordinates by subtracting the frame origin and adding
  // the bounds origin: a frame at (10,20), a bounds origin of (0,5) and the point (15,30) give
  // (5,15).
  const ui::Point inside{point.x - view.frame().x() + view.bounds().x(),
                         point.y - view.frame().y() + view.bounds().y()};
  // `auto` holds the list by value, so actions that change the subviews do not disturb this walk.
  const auto subviews = view.subviews();
  // Last subview first, since later subviews lie in front; the first one that takes the tap ends
  // the search.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (tapAt(**it, inside)) return true;
  }
  // When no subview takes the tap, a control fires its touch-up-inside actions and counts as
  // tapped.
  if (auto* control = dynamic_cast<ui::Control*>(&view)) {
    control->sendActions(ui::ControlEvent::touchUpInside);
    return true;
  }
  return view.simulateTap();
}

}  // namespace

// Any mode other than expanded is named "compact".
std::string_view displayModeName(ui::WidgetDisplayMode mode) {
  return mode == ui::WidgetDisplayMode::expanded ? "expanded" : "compact";
}

// Only these exact names are accepted; anything else gives nullopt, which callers report as
// InvalidInput or Parse.
std::optional<ui::WidgetDisplayMode> displayModeNamed(std::string_view name) {
  if (name == "compact") return ui::WidgetDisplayMode::compact;
  if (name == "expanded") return ui::WidgetDisplayMode::expanded;
  return std::nullopt;
}

ui::Size TodayWidgetService::shownSize() const {
  // Until "displayMode" sets `preferred_`, the widget is the root view's width by the compact
  // height.
  const double width = screen_->view()->bounds().width();
  return preferred_.value_or(ui::Size{width, ui::ExtensionContext::kCompactHeight});
}

TodayWidgetService::~TodayWidgetService() {
  // The timer's callback holds a raw `this`, so it must stop before the service goes.
  if (watch_) watch_->invalidate();
}

Reply TodayWidgetService::drawn(double scale) {
  const ui::Size size = shownSize();
  // The frame is exactly the shown size and clips, so content past it is cut off. The root is
  // borrowed into it only for the render and detached again afterwards.
  auto frame = ui::View::make(ui::Rect{{0, 0}, size});
  frame->setClipsToBounds(true);
  auto root = screen_->view();
  frame->addSubview(root);
  render::ViewRenderer renderer({.scale = scale, .time = std::nullopt});
  render::Surface surface = renderer.render(*frame);
  root->removeFromSuperview();
  json::Value texts = json::Value::array();
  json::Value images = json::Value::array();
  // Only the root's subtree is inspected, not the wrapping frame.
  collect(*root, texts, images);
  Reply answer;
  // The width and height are the rendered surface's, not the point size; "date" is always 0 for
  // this service.
  answer.result = json::Value::object({{"date", 0.0},
                                       {"width", surface.width()},
                                       {"height", surface.height()},
                                       {"scale", scale},
                                       {"texts", texts},
                                       {"images", images}});
  answer.payload = straightRgba(std::move(surface));
  return answer;
}

// Draws left unanswered keep their order. Once none are left the timer is invalidated and dropped,
// so the next waiting draw schedules a new one.
void TodayWidgetService::answerWaiting() {
  // Checked once for all: the first answer's drawing clears what the others would look at.
  const bool changed = screen_ && render::ViewRenderer::needsDisplay(*screen_->view());
  // One clock reading serves every waiting draw, so draws with equal deadlines are decided alike.
  const double now = foundation::MainLoop::main().now();
  // Moving the list out first means any draw added while the replies run lands in the fresh
  // `waiting_`, not in the list being walked.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& draw : waiting) {
    if (screen_ && (changed || now >= draw.deadline)) {
      draw.reply(drawn(draw.scale));
    } else {
      waiting_.push_back(std::move(draw));
    }
  }
  if (waiting_.empty() && watch_) {
    watch_->invalidate();
    watch_.reset();
  }
}

void TodayWidgetService::handle(std::string_view method, const json::Value& arguments,
                                ReplyCallback reply) {
  if (method == "load") {
    // Each load replaces the screen and its context and forgets the chosen size, so the widget
    // starts compact again. Draws still waiting are then answered from the new screen.
    screen_ = factory_();
    // The callback given to the context returns true for any URL; the URLs the context records are
    // what "tap" reports.
    context_ = std::make_shared<ui::ExtensionContext>([](const std::string&) { return true; });
    screen_->setExtensionContext(context_);
    preferred_.reset();
    screen_->loadViewIfNeeded();
    Reply answer;
    answer.result = json::Value::object(
        {{"largestDisplayMode", displayModeName(context_->widgetLargestAvailableDisplayMode())}});
    return reply(std::move(answer));
  }
  if (!screen_) return reply(makeError(ErrorKind::InvalidInput, "the widget is not loaded"));
  // Null when the screen does not provide a widget: "displayMode" then fails with InvalidInput,
  // and "update" falls through to NotFound.
  auto* provider = dynamic_cast<ui::WidgetProviding*>(screen_.get());
  if (method == "displayMode") {
    const auto mode = displayModeNamed(arguments["mode"].asText());
    if (!mode || !provider) return reply(makeError(ErrorKind::InvalidInput, "no such mode"));
    const ui::Size maximum{arguments["maxWidth"].asDouble(), arguments["maxHeight"].asDouble()};
    // The centre's mode changes first: the screen reads it back.
    context_->setWidgetActiveDisplayMode(*mode);
    provider->widgetActiveDisplayModeDidChange(*mode, maximum);
    // The size the screen asked for, else what the centre offered.
    const ui::Size asked = screen_->preferredContentSize();
    // When the screen asks for no usable size, the centre's maximum is used: a 0×0 request after a
    // 320×400 maximum shows 320×400.
    preferred_ = asked.width > 0 && asked.height > 0 ? asked : maximum;
    Reply answer;
    answer.result =
        json::Value::object({{"width", preferred_->width}, {"height", preferred_->height}});
    return reply(std::move(answer));
  }
  if (method == "draw") {
    const double scale = arguments["scale"].asDouble(1.0);
    const double within = arguments["changedWithin"].asDouble(0.0);
    // Draws at once when "changedWithin" is missing, zero, negative or NaN (the negated test
    // catches NaN), or when the screen already needs display.
    if (!(within > 0) || render::ViewRenderer::needsDisplay(*screen_->view())) {
      return reply(drawn(scale));
    }
    waiting_.push_back({scale, foundation::MainLoop::main().now() + within, std::move(reply)});
    if (!watch_) {
      // One repeating timer serves every waiting draw, checking every `kChangeCheckSeconds`.
      watch_ = foundation::Timer::scheduled(kChangeCheckSeconds, /*repeats=*/true,
                                            [this](foundation::Timer&) { answerWaiting(); });
    }
    return;
  }
  if (method == "tap") {
    // Counted before the tap, so only the URLs this tap opened are returned.
    const auto before = context_->openedURLs().size();
    // Missing coordinates default to -1, which fails the bounds test: nothing is tapped, but the
    // call still answers, with an empty list.
    const ui::Point point{arguments["x"].asDouble(-1.0), arguments["y"].asDouble(-1.0)};
    const ui::Size size = shownSize();
    if (point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height) {
      tapAt(*screen_->view(), point);
    }
    json::Value opened = json::Value::array();
    for (auto i = before; i < context_->openedURLs().size(); ++i) {
      opened.append(context_->openedURLs()[i]);
    }
    Reply answer;
    answer.result = json::Value::object({{"openedURLs", opened}});
    return reply(std::move(answer));
  }
  if (method == "update" && provider) {
    // `reply` is captured by copy and answers whenever the screen reports its update result; any
    // result other than newData or noData is sent as "failed".
    provider->widgetPerformUpdate([reply](ui::WidgetUpdateResult result) {
      Reply answer;
      answer.result =
          json::Value::object({{"result", result == ui::WidgetUpdateResult::newData  ? "newData"
                                          : result == ui::WidgetUpdateResult::noData ? "noData"
                                                                                     : "failed"}});
      reply(std::move(answer));
    });
    return;
  }
  // Also reached by "update" when the screen provides no widget.
  reply(makeError(ErrorKind::NotFound, "no method " + std::string(method)));
}

// ---- Host side ----------------------------------------------------------------------------

void TodayWidgetClient::load(Done<ui::WidgetDisplayMode> done) {
  channel_->request(TodayWidgetService::kServiceName, "load", json::Value::object(),
                    [done = std::move(done)](ReplyResult answer) {
                      if (!answer) return done(answer.error());
                      // An unknown or missing mode name is a Parse error rather than a default.
                      auto mode = displayModeNamed(answer->result["largestDisplayMode"].asText());
                      if (!mode) return done(makeError(ErrorKind::Parse, "no display mode"));
                      done(*mode);
                    });
}

void TodayWidgetClient::displayMode(ui::WidgetDisplayMode mode, ui::Size maximum,
                                    Done<ui::Size> done) {
  channel_->request(TodayWidgetService::kServiceName, "displayMode",
                    json::Value::object({{"mode", displayModeName(mode)},
                                         {"maxWidth", maximum.width},
                                         {"maxHeight", maximum.height}}),
                    [done = std::move(done)](ReplyResult answer) {
                      if (!answer) return done(answer.error());
                      const auto& result = answer->result;
                      // Both fields must be numbers; one missing fails the whole answer.
                      if (!result["width"].isNumber() || !result["height"].isNumber()) {
                        return done(makeError(ErrorKind::Parse, "no size"));
                      }
                      done(ui::Size{result["width"].asDouble(), result["height"].asDouble()});
                    });
}

void TodayWidgetClient::draw(double scale, ui::Size maximum, Done<DrawnWidget> done,
                             double changedWithin) {
  auto arguments = json::Value::object({{"scale", scale}});
  // Sent only when positive, so the service otherwise draws at once.
  if (changedWithin > 0) arguments.set("changedWithin", changedWithin);
  channel_->request(
      TodayWidgetService::kServiceName, "draw", std::move(arguments),
      [done = std::move(done), maximum, scale](ReplyResult answer) {
        if (!answer) return done(answer.error());
        done(drawnWidgetFromReply(answer->result, std::move(answer->payload), maximum, scale));
      });
}

void TodayWidgetClient::tap(ui::Point point, Done<std::vector<std::string>> done) {
  channel_->request(TodayWidgetService::kServiceName, "tap",
                    json::Value::object({{"x", point.x}, {"y", point.y}}),
                    [done = std::move(done)](ReplyResult answer) {
                      if (!answer) return done(answer.error());
                      std::vector<std::string> urls;
                      // Entries that are not strings are skipped, not treated as errors.
                      for (const auto& url : answer->result["openedURLs"].asArray()) {
                        if (url.isString()) urls.push_back(url.asText());
                      }
                      done(std::move(urls));
                    });
}

}  // namespace corvane::extensions
