#pragma once

#include <cmath>

namespace corvane::service {

// A value as the documents print it, rounded to one decimal place.
inline double oneDecimal(double v) {
  return std::round(v * 10.0) / 10.0;
}

}  // namespace corvane::service
