#pragma once

// The weather answers every client is tried with, each from one good document: those it must
// read (documents the service may well send, read by the reading rules, each with what the
// clients show of it) and those it must refuse as a failed refresh (nothing in them to use).
// The app, the city list, the widget extension and the Today widget each run both tables
// through their own refresh.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Value.h"

namespace corvane::testing {

// The good document: metric temp 23.5, range 18.4 to 27.5, feels like 26, rh 64.5, wind NNE
// 12.4, no rain, UV 7, pressure tendency 2, "Fair"; 24 hours from `firstHour` (epoch seconds,
// one hour apart; the first with a chance of rain of 20) and `dayCount` days from Monday, each
// day from the second on with the phrase "Rain" and a range of 10 + i to 20.5 + i.
inline json::Value goodWeatherDocument(double firstHour = 1'700'000'000.0, int dayCount = 11) {
  using json::Value;
  auto units = [](double temp, double low, double high, double feels, double wind, double rain) {
    return Value::object({{"temp", temp},
                          {"min_temp", low},
                          {"max_temp", high},
                          {"feels_like", feels},
                          {"wspd", wind},
                          {"precip_total", rain}});
  };
  Value observation = Value::object({{"wx_phrase", "Fair"},
                                     {"rh", 64.5},
                                     {"wdir_cardinal", "NNE"},
                                     {"uv_index", 7},
                                     {"pressure_tend", 2},
                                     {"metric", units(23.5, 18.4, 27.5, 26, 12.4, 0)},
                                     {"imperial", units(74.3, 65.1, 81.5, 78.8, 7, 0.02)}});
  Value hours = Value::array();
  for (int i = 0; i < 24; ++i) {
    hours.append(Value::object({{"pop", i == 0 ? 20 : 5},
                                {"phrase_32char", "Cloudy"},
                                {"fcst_valid", static_cast<long long>(firstHour) + i * 3600},
                                {"fcst_valid_local", "2023-11-15T07:00:00+0800"},
                                {"metric", Value::object({{"temp", 20 + i * 0.5}})},
                                {"imperial", Value::object({{"temp", 68 + i}})}}));
  }
  static const char* kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};
  Value days = Value::array();
  for (int i = 0; i < dayCount; ++i) {
    Value day =
        Value::object({{"dow", kDays[i % 7]},
                       {"fcst_valid_local", "2023-11-13T07:00:00+0800"},
                       {"metric", Value::object({{"min_temp", 10 + i}, {"max_temp", 20.5 + i}})},
                       {"imperial", Value::object({{"min_temp", 50 + i}, {"max_temp", 70 + i}})}});
    if (i > 0) day.set("day", Value::object({{"phrase_32char", "Rain"}}));
    days.append(day);
  }
  return Value::object({{"conditionsshort", Value::object({{"observation", observation}})},
                        {"fcsthourly24short", Value::object({{"forecasts", hours}})},
                        {"fcstdaily10short", Value::object({{"forecasts", days}})}});
}

// `document` with the member at `path` (names, or indexes into lists) set to `value`, or taken
// away when there is none.
inline json::Value editedAt(const json::Value& document, const std::vector<std::string>& path,
                            const std::optional<json::Value>& value, std::size_t from = 0) {
  const std::string& name = path[from];
  const bool last = from + 1 == path.size();
  if (document.isArray()) {
    std::vector<json::Value> items = document.asArray();
    const std::size_t index = std::stoul(name);
    items[index] =
        last ? value.value_or(json::Value()) : editedAt(items[index], path, value, from + 1);
    return json::Value::array(items);
  }
  json::Value edited = document;
  if (last && !value) {
    edited.remove(name);
  } else {
    edited.set(name, last ? *value : editedAt(document[name], path, value, from + 1));
  }
  return edited;
}

// What the clients show of a document read in metric, in English: the texts of the Parts,
// before each client puts them together ("18 ~ 28", "18~28").
struct ShownWeather {
  std::string temperature = "24";
  std::string low = "18";
  std::string high = "28";
  std::string feelsLike = "26";
  std::string humidity = "65 %";
  std::string wind = "NNE 12";
  std::string phrase = "Fair";  // as read (its English text is the phrase itself)
  std::string uv = "7";
  std::string pressure = "2";
  std::string chanceOfRain = "20";  // of the first hour ("0" when there is none)
  std::string precipitation = "0.0";
  bool hasHours = true;
  // The second day (the first the lists show).
  std::string dayWeekday = "Tuesday";
  std::string dayRange = "11~22";
  std::string dayPhrase = "Rain";
  double storedTemperature = 23.5;
};

struct ReadDocument {
  std::string what;
  std::string clear;
  ShownWeather shown;
};

// The documents every client takes, each with what it shows.
inline std::vector<ReadDocument> readDocuments() {
  using json::Value;
  const Value good = goodWeatherDocument();
  const std::vector<std::string> observation = {"conditionsshort", "observation"};
  auto at = [&observation](std::vector<std::string> rest) {
    std::vector<std::string> path = observation;
    path.insert(path.end(), rest.begin(), rest.end());
    return path;
  };
  std::vector<ReadDocument> cases;
  auto add = [&cases](std::string what, const Value& document, ShownWeather shown) {
    cases.push_back({std::move(what), document.renderCompact().value(), std::move(shown)});
  };

  // Every observation member but the temperature missing, null, or of another kind in turn:
  // a text read as its text (true is "true"), a number from an object as 0.
  struct Member {
    std::vector<std::string> path;
    bool text;
    void (*empty)(ShownWeather&, bool otherKind);
  };
  const Member members[] = {
      {{"wx_phrase"}, true, [](ShownWeather& s, bool other) { s.phrase = other ? "true" : ""; }},
      {{"rh"}, false, [](ShownWeather& s, bool) { s.humidity = "0 %"; }},
      {{"wdir_cardinal"},
       true,
       [](ShownWeather& s, bool other) { s.wind = other ? "true 12" : " 12"; }},
      {{"uv_index"}, false, [](ShownWeather& s, bool) { s.uv = "0"; }},
      {{"pressure_tend"}, false, [](ShownWeather& s, bool) { s.pressure = "0"; }},
      {{"metric", "min_temp"}, false, [](ShownWeather& s, bool) { s.low = "0"; }},
      {{"metric", "max_temp"}, false, [](ShownWeather& s, bool) { s.high = "0"; }},
      {{"metric", "feels_like"}, false, [](ShownWeather& s, bool) { s.feelsLike = "0"; }},
      {{"metric", "wspd"}, false, [](ShownWeather& s, bool) { s.wind = "NNE 0"; }},
      {{"metric", "precip_total"}, false, [](ShownWeather& s, bool) { s.precipitation = "0.0"; }},
      {{"imperial"}, false, [](ShownWeather&, bool) {}},
  };
  for (const Member& member : members) {
    std::string name;
    for (const auto& part : member.path) name += (name.empty() ? "" : ".") + part;
    const Value otherKind = member.text ? Value(true) : Value::object({{"value", 12}});
    const struct {
      const char* how;
      std::optional<Value> value;
      bool other;
    } hows[] = {{"missing", std::nullopt, false},
                {"null", Value(), false},
                {"of another kind", otherKind, true}};
    for (const auto& how : hows) {
      ShownWeather shown;
      member.empty(shown, how.other);
      add(name + " " + how.how, editedAt(good, at(member.path), how.value), shown);
    }
  }

  {
    ShownWeather shown;
    shown.humidity = "88 %";
    shown.temperature = "13";  // 12.5, half away from zero
    shown.storedTemperature = 12.5;
    add("numbers as texts",
        editedAt(editedAt(good, at({"rh"}), Value("88")), at({"metric", "temp"}), Value("12.5")),
        shown);
  }
  {
    ShownWeather shown;
    shown.pressure = "0";
    shown.uv = "0";
    add("pressure_tend and uv_index null",
        editedAt(editedAt(good, at({"pressure_tend"}), Value()), at({"uv_index"}), Value()), shown);
  }
  {
    ShownWeather shown;
    shown.wind = "270 12";
    add("a wind direction as a number", editedAt(good, at({"wdir_cardinal"}), Value(270)), shown);
  }
  {
    ShownWeather shown;
    shown.temperature = "0";
    shown.storedTemperature = 0;
    shown.pressure = "1";
    add("a temperature text that reads as infinite, a true for a number",
        editedAt(editedAt(good, at({"metric", "temp"}), Value("1e999")), at({"pressure_tend"}),
                 Value(true)),
        shown);
  }
  {
    ShownWeather shown;
    shown.chanceOfRain = "0";
    shown.hasHours = false;
    add("no hourly section", editedAt(good, {"fcsthourly24short"}, std::nullopt), shown);
  }
  {
    ShownWeather shown;
    shown.dayWeekday = "";
    shown.dayRange = "0~0";
    shown.dayPhrase = "";
    add("no daily section", editedAt(good, {"fcstdaily10short"}, std::nullopt), shown);
  }
  {
    ShownWeather shown;
    shown.dayPhrase = "";
    add("a day whose day part is null",
        editedAt(good, {"fcstdaily10short", "forecasts", "1", "day"}, Value()), shown);
  }
  {
    Value crowded = good;
    for (int i = 0; i < 200; ++i) {
      crowded = editedAt(crowded, at({"member" + std::to_string(i)}), Value(i));
    }
    add("an observation of 200 members", crowded, {});
  }
  add("a 5,000-character text in a member nobody reads",
      editedAt(good, at({"obs_name"}), Value(std::string(5000, 'x'))), {});
  {
    // Three bytes a character: the phrase is cut after whole characters.
    std::string phrase;
    std::string cut;
    for (int i = 0; i < 5000; ++i) phrase += "雨";
    for (int i = 0; i < 256; ++i) cut += "雨";
    ShownWeather shown;
    shown.phrase = cut;
    add("a 5,000-character phrase", editedAt(good, at({"wx_phrase"}), Value(phrase)), shown);
  }
  return cases;
}

// A clear text that holds nothing to use, and the reason the reader gives for it.
struct RefusedAnswer {
  const char* what;
  std::string clear;
  std::string reason;
};

// The answers every client takes as a failed refresh: no JSON object, no current weather in
// metric, past a bound. (A document past its own size bound comes in an answer past the size
// of answers, which is refused first.)
inline std::vector<RefusedAnswer> refusedAnswers() {
  using json::Value;
  const Value good = goodWeatherDocument();
  auto text = [](const Value& document) { return document.renderCompact().value(); };
  const std::vector<std::string> metric = {"conditionsshort", "observation", "metric"};
  std::string deep = "1";
  for (int i = 0; i < 17; ++i) deep = "[" + deep + "]";
  const std::string base = text(good);
  const std::string notObject = "the answer is not a weather document";
  const std::string noWeather = "no current weather: conditionsshort.observation";
  return {
      {"{}", "{}", noWeather + " is not an object"},
      {"[]", "[]", notObject},
      {"null", "null", notObject},
      {"a number", "42", notObject},
      {"not JSON", "{\"conditionsshort\":", notObject},
      {"no observation", text(editedAt(good, {"conditionsshort", "observation"}, std::nullopt)),
       noWeather + " is not an object"},
      {"no unit object", text(editedAt(good, metric, std::nullopt)),
       noWeather + " has no metric object"},
      {"a null temperature",
       text(editedAt(good, {metric[0], metric[1], metric[2], "temp"}, Value())),
       noWeather + ".metric.temp is null"},
      {"a list for the temperature",
       text(editedAt(good, {metric[0], metric[1], metric[2], "temp"}, Value::array({23.5}))),
       noWeather + ".metric.temp is a list"},
      {"an answer past its size (a 2 MB text)",
       text(editedAt(good, {"conditionsshort", "observation", "wx_phrase"},
                     Value(std::string(2 << 20, 'F')))),
       "the answer is larger than 262144 bytes"},
      {"a nesting past its bound", base.substr(0, base.size() - 1) + ",\"deep\":" + deep + "}",
       "the answer is past a bound: nested deeper than 16 levels"},
  };
}

}  // namespace corvane::testing
