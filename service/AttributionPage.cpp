/*
 * Supplies the attribution page as one fixed HTML document held in a raw string literal, listing
 * the sources behind the places, maps and climate grid and the licences of the fonts.
 */
#include "service/AttributionPage.h"

namespace corvane::service {

// Returns a view of a constexpr literal with static storage, so the view stays valid for the whole
// program and may be kept or shared across threads; nothing is built or allocated per call.
std::string_view attributionPage() {
  // Kept in step with the sources listed in docs/world-data.md; the page stays self-contained (no
  // style sheet, no script, no picture) so that any browser shows it as it is.
  static constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Corvane weather: data sources and licences</title>
</head>
<body>
<h1>Data sources and licences</h1>
<p>The weather this service answers is synthetic: it is computed from the place and the
time by a model of the climate, not measured. The model and the app use the data below.</p>

<h2>Places and cities</h2>
<ul>
<li>Place names, coordinates, populations, elevations and time zones:
<a href="https://www.geonames.org/">GeoNames</a>, the &ldquo;cities500&rdquo; extract and the
administrative area tables (<code>admin1CodesASCII</code>, <code>admin2Codes</code>),
licensed under the
<a href="https://creativecommons.org/licenses/by/4.0/">Creative Commons Attribution 4.0
licence (CC BY 4.0)</a>.</li>
<li>Country names in English and Chinese:
<a href="https://cldr.unicode.org/">Unicode CLDR</a>, &copy; Unicode, Inc., under the
Unicode License v3.</li>
<li>Each time zone's principal location: the tz database's <code>zone.tab</code> (public
domain).</li>
</ul>

<h2>Maps</h2>
<ul>
<li>Land and the borders between countries:
<a href="https://www.naturalearthdata.com/">Natural Earth</a> at 1:110m, 1:50m and 1:10m,
in the public domain.</li>
</ul>

<h2>Climate grid</h2>
<ul>
<li>The grid the synthetic weather is computed on is made from the two sources above: land
and sea from Natural Earth 1:50m land (public domain), elevations from the GeoNames
&ldquo;cities500&rdquo; extract (CC BY 4.0).</li>
</ul>

<h2>Fonts</h2>
<ul>
<li>WenQuanYi Bitmap Song: GNU General Public License 2 with the font embedding
exception.</li>
<li>DotGothic16: SIL Open Font License 1.1.</li>
<li>/efont/ Biwidth: the BSD three-clause licence.</li>
<li>GNU Unifont: GNU General Public License 2 or later with the font embedding exception,
or SIL Open Font License 1.1.</li>
<li>DejaVu Sans: the Bitstream Vera font licence; the DejaVu changes are in the public
domain.</li>
</ul>
</body>
</html>
)";
  // The raw string starts right after its opening parenthesis, so the page begins with the doctype
  // line and ends with a newline after the closing html tag.
  return kPage;
}

}  // namespace corvane::service
