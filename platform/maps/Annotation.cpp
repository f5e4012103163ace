/*
 * Builds the two concrete annotation types behind their non-public constructors and hands each out
 * in a std::shared_ptr.
 */
#include "platform/maps/Annotation.h"

namespace corvane::maps {

std::shared_ptr<PointAnnotation> PointAnnotation::make(LocationCoordinate2D coordinate,
                                                       std::optional<std::string> title,
                                                       std::optional<std::string> subtitle) {
  // std::make_shared cannot reach the protected constructor, so the object is made with new and
  // wrapped directly.
  auto annotation = std::shared_ptr<PointAnnotation>(new PointAnnotation());
  annotation->coordinate_ = coordinate;
  annotation->title_ = std::move(title);
  annotation->subtitle_ = std::move(subtitle);
  return annotation;
}

std::shared_ptr<UserLocation> UserLocation::make() {
  return std::shared_ptr<UserLocation>(new UserLocation());
}

}  // namespace corvane::maps
