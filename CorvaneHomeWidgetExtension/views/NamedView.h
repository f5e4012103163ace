#pragma once

#include "platform/widgets/Environment.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/View.h"

namespace corvane::widget {

// A view record of ours (a value with `body()`) as a view the inspector finds by `typeName`.
template <class Record>
widgets::View namedView(const char* typeName, const Record& record) {
  return widgets::CustomView(typeName,
                             [record](const widgets::Environment&) { return record.body(); });
}

}  // namespace corvane::widget
