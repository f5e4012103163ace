#pragma once

#include <cstdint>

namespace corvane::widgets {

// Where a view sits inside a larger space, one axis at a time. "Leading" is the left edge and
// "trailing" the right one: the widget layer lays out left to right.
enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

// Both axes together, as frames, backgrounds and depth stacks take it.
struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  static const Alignment center;
  static const Alignment leading;
  static const Alignment trailing;
  static const Alignment top;
  static const Alignment bottom;
  static const Alignment topLeading;
  static const Alignment topTrailing;
  static const Alignment bottomLeading;
  static const Alignment bottomTrailing;

  friend bool operator==(const Alignment&, const Alignment&) = default;
};

inline constexpr Alignment Alignment::center{};
inline constexpr Alignment Alignment::leading{HorizontalAlignment::leading};
inline constexpr Alignment Alignment::trailing{HorizontalAlignment::trailing};
inline constexpr Alignment Alignment::top{HorizontalAlignment::center, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottom{HorizontalAlignment::center,
                                             VerticalAlignment::bottom};
inline constexpr Alignment Alignment::topLeading{HorizontalAlignment::leading,
                                                 VerticalAlignment::top};
inline constexpr Alignment Alignment::topTrailing{HorizontalAlignment::trailing,
                                                  VerticalAlignment::top};
inline constexpr Alignment Alignment::bottomLeading{HorizontalAlignment::leading,
                                                    VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HorizontalAlignment::trailing,
                                                     VerticalAlignment::bottom};

// How the lines of a text that wraps line up with each other.
enum class TextAlignment { leading, center, trailing };

// A set of edges, for padding.
enum class Edges : std::uint8_t {
  top = 1,
  leading = 2,
  bottom = 4,
  trailing = 8,
  horizontal = leading | trailing,
  vertical = top | bottom,
  all = top | leading | bottom | trailing,
};

constexpr Edges operator|(Edges a, Edges b) {
  return static_cast<Edges>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool contains(Edges set, Edges edge) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(edge)) != 0;
}

// The fraction of the free space that lies before a view with this alignment (0, ½ or 1).
constexpr double alignmentFactor(HorizontalAlignment a) {
  return a == HorizontalAlignment::leading ? 0.0 : a == HorizontalAlignment::center ? 0.5 : 1.0;
}
constexpr double alignmentFactor(VerticalAlignment a) {
  return a == VerticalAlignment::top ? 0.0 : a == VerticalAlignment::center ? 0.5 : 1.0;
}

}  // namespace corvane::widgets
