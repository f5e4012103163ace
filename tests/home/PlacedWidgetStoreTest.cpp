/*
 * Tests PlacedWidgetStore against its file on disk, each test in a fresh TestEnvironment. It
 * covers placing a page's first widgets from a bundle description, setting configurations by id,
 * and reloading the file as a later start would. It also covers stores loaded earlier than others'
 * writes, which merge into the file as it stands. Damaged input is covered too: unreadable entries
 * are skipped, a file out of bounds is moved aside with one console line, a page is cut to the
 * grid's bound, and stale temporaries are removed. Configurations written through the intents
 * configuration service must survive a restart.
 */
#include "home/PlacedWidgetStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/intents/INObject.h"
#include "platform/intents/KeyedCoding.h"
#include "platform/intents/WidgetConfigurationService.h"
#include "tests/support/LeftTemporaries.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

using widgets::WidgetFamily;

// Four widget kinds in a fixed order: "Empty" supports no family and "Lock" only accessory
// families, so a placement asking for system families gets only Watch and Chart entries.
extensions::WidgetBundleDescription sampleBundle() {
  extensions::WidgetBundleDescription bundle;
  auto add = [&](std::string kind, std::vector<WidgetFamily> families) {
    widgets::WidgetConfigurationDescription widget;
    widget.kind = std::move(kind);
    widget.supportedFamilies = std::move(families);
    bundle.widgets.push_back(widget);
  };
  add("Watch", {WidgetFamily::systemSmall, WidgetFamily::systemMedium});
  add("Empty", {});
  add("Lock", {WidgetFamily::accessoryCircular, WidgetFamily::accessoryInline});
  add("Chart", {WidgetFamily::systemMedium, WidgetFamily::systemExtraLarge});
  return bundle;
}

// Ids are handed out as "1", "2", "3"… in bundle order, and within one widget in the order of the
// requested families.
TEST(PlacedWidgetStoreTest, placesEachHomeWidgetInEachHomeFamilyAndKeepsThemAcrossStarts) {
  testing::TestEnvironment environment;
  auto store = PlacedWidgetStore::load();
  EXPECT_FALSE(store.hasPage("home"));
  // Watch gives small then medium; Empty and Lock give nothing; Chart gives only medium, because
  // systemExtraLarge was not asked for.
  ASSERT_TRUE(store.placeFirstWidgets("home", "ext", sampleBundle(),
                                      {WidgetFamily::systemSmall, WidgetFamily::systemMedium}));
  const std::vector<PlacedWidget> expected = {
      {"1", "ext", "Watch", WidgetFamily::systemSmall, ""},
      {"2", "ext", "Watch", WidgetFamily::systemMedium, ""},
      {"3", "ext", "Chart", WidgetFamily::systemMedium, ""},
  };
  EXPECT_EQ(store.widgets("home"), expected);
  ASSERT_TRUE(store.setConfiguration("2", "place=Osaka"));
  // An id no placed widget has fails with NotFound rather than adding a widget.
  EXPECT_EQ(store.setConfiguration("9", "x").error().kind, foundation::ErrorKind::NotFound);

  // A second load reads what the first store wrote, as the next start of the host would.
  auto again = PlacedWidgetStore::load();
  ASSERT_TRUE(again.hasPage("home"));
  EXPECT_FALSE(again.hasPage("lock"));
  ASSERT_EQ(again.widgets("home").size(), 3u);
  EXPECT_EQ(again.find("2")->configuration, "place=Osaka");
  ASSERT_TRUE(
      again.placeFirstWidgets("lock", "ext", sampleBundle(), {WidgetFamily::accessoryCircular}));
  ASSERT_EQ(again.widgets("lock").size(), 1u);
  // The lock page's first id continues after the highest id of the home page, not from "1".
  EXPECT_EQ(again.widgets("lock")[0].id, "4") << "ids stay unique across pages";
}

// Hosts that loaded the file before the others wrote it: each change is made to the file as it
// is then, so none is lost and a page placed twice keeps the first placement's ids.
TEST(PlacedWidgetStoreTest, hostsThatLoadedTheFileEarlierKeepEachOthersChanges) {
  testing::TestEnvironment environment;
  auto home = PlacedWidgetStore::load();
  auto lock = PlacedWidgetStore::load();
  auto secondHome = PlacedWidgetStore::load();
  auto editor = PlacedWidgetStore::load();

  // The home store writes id "1" to a file the other three stores loaded while it was empty.
  ASSERT_TRUE(home.placeFirstWidgets("home", "ext", sampleBundle(), {WidgetFamily::systemSmall}));
  // The lock page is added to the file as it is now, so its ids continue at "2" and "3".
  ASSERT_TRUE(
      lock.placeFirstWidgets("lock", "ext", sampleBundle(),
                             {WidgetFamily::accessoryCircular, WidgetFamily::accessoryInline}));
  // "home" is already in the file, so this placement succeeds but keeps home's widget and id
  // rather than adding a medium one.
  ASSERT_TRUE(
      secondHome.placeFirstWidgets("home", "ext", sampleBundle(), {WidgetFamily::systemMedium}));
  EXPECT_EQ(secondHome.widgets("home"), home.widgets("home")) << "the first placement stands";
  EXPECT_EQ(secondHome.widgets("lock"), lock.widgets("lock"));
  // The editor loaded before any placement, yet finds id "2" because the change is made to the
  // current file.
  ASSERT_TRUE(editor.setConfiguration("2", "place=Osaka"));

  const auto file = PlacedWidgetStore::load();
  const std::vector<PlacedWidget> homeWidgets = {
      {"1", "ext", "Watch", WidgetFamily::systemSmall, ""}};
  const std::vector<PlacedWidget> lockWidgets = {
      {"2", "ext", "Lock", WidgetFamily::accessoryCircular, "place=Osaka"},
      {"3", "ext", "Lock", WidgetFamily::accessoryInline, ""}};
  EXPECT_EQ(file.widgets("home"), homeWidgets);
  EXPECT_EQ(file.widgets("lock"), lockWidgets);
  EXPECT_EQ(editor.widgets("home"), homeWidgets) << "a store holds what it wrote";
}

// Of the six entries, these are dropped: an unknown family, a missing kind, a repeated id "1" and
// a non-object. Entry "4" is kept although its configuration is a number.
TEST(PlacedWidgetStoreTest, skipsEntriesThatDoNotRead) {
  testing::TestEnvironment environment;
  std::filesystem::create_directories(PlacedWidgetStore::path().parent_path());
  std::ofstream(PlacedWidgetStore::path()) << R"({"pages": {"home": [
      {"id": "1", "kind": "A", "family": "systemSmall"},
      {"id": "2", "kind": "B", "family": "systemHuge"},
      {"id": "3", "family": "systemSmall"},
      {"id": "1", "kind": "C", "family": "systemMedium"},
      "junk",
      {"id": "4", "kind": "D", "family": "systemMedium", "configuration": 7}]}})";
  auto store = PlacedWidgetStore::load();
  ASSERT_EQ(store.widgets("home").size(), 2u);
  EXPECT_EQ(store.widgets("home")[0].kind, "A");
  EXPECT_EQ(store.widgets("home")[1].kind, "D");
  // A configuration that is not a string reads as the empty configuration.
  EXPECT_EQ(store.widgets("home")[1].configuration, "");

  // Text that is not JSON loads as a store with no pages.
  std::ofstream(PlacedWidgetStore::path()) << "not json";
  EXPECT_FALSE(PlacedWidgetStore::load().hasPage("home"));
}

// Builds a one-page file of `count` Watch/systemSmall entries. Ids are 1…count unless `id` is
// given, in which case every entry shares it; every entry carries `configuration`. For count 2:
// {"pages": {"home": [{"id": "1",…},{"id": "2",…}]}}.
std::string placedWidgets(std::size_t count, const std::string& id = {},
                          const std::string& configuration = {}) {
  std::string text = R"({"pages": {"home": [)";
  for (std::size_t i = 0; i < count; ++i) {
    text += std::string(i > 0 ? "," : "") + R"({"id": ")" +
            (id.empty() ? std::to_string(i + 1) : id) +
            R"(", "extension": "ext", "kind": "Watch", "family": "systemSmall", )" +
            R"("configuration": ")" + configuration + R"("})";
  }
  return text + "]}}";
}

// Each case is out of bounds as a whole, unlike a page that is only too long, which is cut. Such a
// file loads as empty and logs exactly one line with the reason. The next write renames it with a
// ".corrupt-" suffix and writes a fresh file beside it.
TEST(PlacedWidgetStoreTest, aFileOutOfBoundsIsMovedAsideBeforeANewOneIsWritten) {
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"10,000 widgets", placedWidgets(10'000), "more than 64 items"},
      {"100 widgets", placedWidgets(100), "more than 64 items"},
      {"a configuration of 2 MB", placedWidgets(1, {}, std::string(2 << 20, 'c')),
       "text longer than"},
      {"a file of 5 MB", placedWidgets(50, {}, std::string(100'000, 'c')), "larger than"},
      {"an id of 200 KB", placedWidgets(1, std::string(200'000, '7')), "text longer than"},
      {"not JSON", "{\"pages\": ", "not JSON"},
      {"pages that are a number", R"({"pages": 5})", "\"pages\" is not an object"},
      {"no pages", "{}", "\"pages\" is not an object"},
      {"a page that is not a list", R"({"pages": {"home": {"id": "1"}}})",
       "page home is not a list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new environment per case, so each case starts with an empty directory and a fresh file.
    testing::TestEnvironment environment;
    std::filesystem::create_directories(PlacedWidgetStore::path().parent_path());
    std::ofstream(PlacedWidgetStore::path()) << c.text;
    foundation::ConsoleCapture console;
    auto store = PlacedWidgetStore::load();
    EXPECT_FALSE(store.hasPage("home"));
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find(c.reason), std::string::npos) << console.lines()[0];
    // The damaged file is kept aside, and the new one is written beside it.
    ASSERT_TRUE(
        store.placeFirstWidgets("home", "ext", sampleBundle(), {WidgetFamily::systemSmall}));
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(PlacedWidgetStore::path().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "placed-widgets.json");
    // rfind with position 0 checks that the second name starts with the prefix; the text after it
    // may vary.
    EXPECT_EQ(names[1].rfind("placed-widgets.json.corrupt-", 0), 0u);
    console.clear();
    // The freshly written file holds the one new widget and loads without a complaint.
    EXPECT_EQ(PlacedWidgetStore::load().widgets("home").size(), 1u);
    EXPECT_TRUE(console.lines().empty());
  }
}

// Thirty entries if the bound is 24 stay under the file's 64-item limit, so the page is cut rather
// than the file being set aside. The first kMaxWidgetsPerPage entries are kept, and the last kept
// id equals the bound.
TEST(PlacedWidgetStoreTest, aPageKeepsTheWidgetsTheGridHolds) {
  testing::TestEnvironment environment;
  std::filesystem::create_directories(PlacedWidgetStore::path().parent_path());
  std::ofstream(PlacedWidgetStore::path())
      << placedWidgets(PlacedWidgetStore::kMaxWidgetsPerPage + 6);
  foundation::ConsoleCapture console;
  const auto store = PlacedWidgetStore::load();
  ASSERT_EQ(store.widgets("home").size(), PlacedWidgetStore::kMaxWidgetsPerPage);
  EXPECT_EQ(store.widgets("home").back().id, std::to_string(PlacedWidgetStore::kMaxWidgetsPerPage));
  EXPECT_TRUE(console.contains("page home lists more than 24 widgets"));
}

TEST(PlacedWidgetStoreTest, loadingRemovesWhatKilledWritersLeftAMinuteAgo) {
  testing::TestEnvironment environment;
  // Leaves one stale and one fresh temporary beside the store's path. Loading removes only the
  // stale one.
  const auto left = testing::leaveTemporariesBeside(PlacedWidgetStore::path());
  PlacedWidgetStore::load();
  EXPECT_FALSE(std::filesystem::exists(left.stale));
  EXPECT_TRUE(std::filesystem::exists(left.fresh));  // its writer may be at work
}

// A place's name as long as a user may give it, configured to a widget the way the host does
// it, is stored where the widget's reader and the file's reader both take it, and every
// placement survives the next start. A name the widget's reader would refuse is refused before
// anything is written, and so is a configuration past the file's own bound.
TEST(PlacedWidgetStoreTest, placeNamesAtTheReadersBoundsAreStoredAndSurviveARestart) {
  const intents::ConfigurationDefinition definition{"DynamicConfigurationIntent", "place", "Place"};
  std::string cjk;
  for (int i = 0; i < 700; ++i) cjk += "\u6771";  // 東: three bytes each
  // 700 three-byte characters make 2,100 bytes, the same byte length as the plain "a" case.
  ASSERT_EQ(cjk.size(), 2100u);
  // The unarchiver's text bound; names up to it must be stored, and one byte past it must be
  // refused.
  const std::size_t textBound = intents::KeyedUnarchiver::kArchiveLimits.maxTextBytes;
  enum class Outcome { stored, refusedByTheWidgetsReader, refusedByTheFilesReader };
  const struct {
    const char* what;
    std::string name;           // the place chosen through the configuration service
    std::string configuration;  // or, when no name, this configuration stored directly
    Outcome outcome;
  } cases[] = {
      {"a name of 2,100 bytes", std::string(2100, 'a'), "", Outcome::stored},
      {"a name of 700 CJK characters", cjk, "", Outcome::stored},
      {"a name of quotes at the bound of a text", std::string(textBound / 2, '"'), "",
       Outcome::stored},
      {"a name a byte past it", std::string(textBound + 1, 'a'), "",
       Outcome::refusedByTheWidgetsReader},
      {"a configuration past the file's bound", "", std::string(200'000, 'c'),
       Outcome::refusedByTheFilesReader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestEnvironment environment;
    auto store = PlacedWidgetStore::load();
    ASSERT_TRUE(store.placeFirstWidgets("home", "ext", sampleBundle(),
                                        {WidgetFamily::systemSmall, WidgetFamily::systemMedium}));
    // A known prior value, so a refusal can be seen to leave the widget and the file unchanged.
    ASSERT_TRUE(store.setConfiguration("2", "before"));
    // The file's exact text before the choice, compared byte for byte after a refusal.
    const std::string fileBefore =
        *foundation::DeviceDirectory::readFile(PlacedWidgetStore::path());
    // The service reads a widget's current configuration through find and stores the new archive
    // through setConfiguration. A refusal from the store therefore comes back as the service's
    // result.
    intents::WidgetConfigurationService service(
        nullptr, definition,
        {[&](std::string_view id) -> std::optional<std::string> {
           const PlacedWidget* widget = store.find(id);
           return widget ? std::optional(widget->configuration) : std::nullopt;
         },
         [&](std::string_view id, std::string archive) {
           return store.setConfiguration(id, std::move(archive));
         },
         {}});
    // A case with a name goes through the service as an INObject whose identifier and display text
    // are both the name; otherwise the configuration is stored directly.
    const foundation::Status chosen = c.name.empty()
                                          ? store.setConfiguration("2", c.configuration)
                                          : service.choose("2", intents::INObject(c.name, c.name));
    const auto again = PlacedWidgetStore::load();
    ASSERT_EQ(again.widgets("home").size(), 3u) << "every placement survives";
    if (c.outcome != Outcome::stored) {
      ASSERT_FALSE(chosen);
      // The store's own bound gives Refused, while the archive check before writing gives
      // InvalidInput.
      EXPECT_EQ(chosen.error().kind, c.outcome == Outcome::refusedByTheFilesReader
                                         ? foundation::ErrorKind::Refused
                                         : foundation::ErrorKind::InvalidInput);
      EXPECT_EQ(store.find("2")->configuration, "before");
      EXPECT_EQ(*foundation::DeviceDirectory::readFile(PlacedWidgetStore::path()), fileBefore);
      continue;
    }
    ASSERT_TRUE(chosen) << chosen.error().message;
    const std::string configuration = again.find("2")->configuration;
    EXPECT_EQ(configuration, store.find("2")->configuration);
    // The stored configuration is a keyed archive: its "parameters" container holds "place", whose
    // displayString must round-trip as the exact name.
    auto archive = intents::KeyedUnarchiver::open(configuration);
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    auto place = archive->decodeContainer("parameters");
    ASSERT_TRUE(place.ok());
    auto chosenPlace = place->decodeContainer("place");
    ASSERT_TRUE(chosenPlace.ok());
    EXPECT_EQ(chosenPlace->decodeString("displayString"), c.name);
  }
}

}  // namespace
}  // namespace corvane::home
