#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/intents/INObject.h"

namespace corvane::intents {

// What an intents extension offers the system while a widget's configuration is edited: the
// options of one parameter of the configuration intent, given as archived text ("" for a
// configuration nobody has set). The extension adapts its own intent classes and handler to
// this; the system sees only the options' identifiers and display strings. Main thread.
class ConfigurationOptionsProvider {
 public:
  using OptionsCompletion = std::function<void(foundation::Result<std::vector<INObject>>)>;

  virtual ~ConfigurationOptionsProvider() = default;
  // Completes exactly once; an unknown parameter completes with no options.
  virtual void provideOptions(std::string_view intentArchive, std::string_view parameter,
                              OptionsCompletion completion) = 0;
};

}  // namespace corvane::intents
