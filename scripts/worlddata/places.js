'use strict';
// Builds the place index that the map's local search and the offline reverse geocoder read:
// populated places of every country with their first- and second-level administrative
// areas, English names and, where a source has one, a Chinese name, in Simplified characters
// and, where they differ, in Traditional ones.

const OpenCC = require('opencc-js');
const { adminNames, adminChineseNames } = require('./sources');
const { countryNames, makeChineseNamer, englishName } = require('./cities');

// Places kept whatever their population: capitals and the seats of the first two levels of
// administration. Everything in these countries is kept too, so that Chinese users find their
// towns and districts.
const SEATS = new Map([['PPLC', 'C'], ['PPLA', 'A'], ['PPLA2', 'B']]);
const WHOLE_COUNTRIES = new Set(['CN', 'TW', 'HK', 'MO']);
// Other places need this many inhabitants.
const MIN_POPULATION = 5000;
// Historical, abandoned, destroyed or religious places, and settlements of unknown kind.
const EXCLUDED_FEATURES = new Set(['PPLH', 'PPLQ', 'PPLW', 'PPLCH', 'STLMT', '']);
// Coordinates are stored in ten-thousandths of a degree (about 11 m).
const SCALE = 10000;

// Kinds, as the index stores them: C capital, A seat of a first-level area, B of a second-level
// area, T any other town or village, S a section of a city (a district or neighbourhood).
function kindOf(place) {
  if (SEATS.has(place.featureCode)) return SEATS.get(place.featureCode);
  return place.featureCode === 'PPLX' ? 'S' : 'T';
}

function selectPlaces(places) {
  const chosen = places.filter((p) => !EXCLUDED_FEATURES.has(p.featureCode) && p.countryCode &&
    p.asciiName && (SEATS.has(p.featureCode) || WHOLE_COUNTRIES.has(p.countryCode) ||
      p.population >= MIN_POPULATION));
  const rank = { C: 0, A: 1, B: 2, T: 3, S: 4 };
  chosen.sort((a, b) => rank[kindOf(a)] - rank[kindOf(b)] || b.population - a.population ||
    a.id - b.id);
  return chosen;
}

// Latin text without accents ("Sant Julia de Loria"), as the English place names are written.
function plainLatin(text) {
  return englishName({ name: text, asciiName: text });
}

// A line with the Traditional Chinese name as one more field, where there is one.
function withTraditional(line, traditional) {
  return traditional ? `${line}\t${traditional}` : line;
}

function buildIndex(places) {
  const countries = countryNames();
  const nameChinese = makeChineseNamer();
  const admins = adminNames();
  const adminZh = adminChineseNames();
  const fromTraditional = OpenCC.Converter({ from: 't', to: 'cn' });
  const fromJapanese = OpenCC.Converter({ from: 'jp', to: 'cn' });
  const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });
  // A Traditional name is written only where it differs from the Simplified one.
  const traditionalOf = (simplified, traditional = toTraditional(simplified)) =>
    (traditional && traditional !== simplified ? traditional : '');
  const han = /\p{Script=Han}/u;

  const countryCodes = [];
  const countryIndex = new Map();
  const areas = [];
  const areaIndex = new Map();
  const area = (english, chinese) => {
    if (!english) return -1;
    const key = withTraditional(`${english}\t${chinese}`, chinese && traditionalOf(chinese));
    if (!areaIndex.has(key)) {
      areaIndex.set(key, areas.length);
      areas.push(key);
    }
    return areaIndex.get(key);
  };
  const stats = { places: 0, chinese: 0, traditional: 0, admin1: 0, admin1Chinese: 0, admin2: 0 };

  const lines = [];
  const seen = new Set();
  for (const place of selectPlaces(places)) {
    const cc = place.countryCode;
    const nameEn = englishName(place);
    const lat = Math.round(Number(place.lat) * SCALE);
    const lon = Math.round(Number(place.lon) * SCALE);
    // One place per name within about a kilometre: GeoNames lists some towns twice.
    const key = `${cc}|${nameEn}|${Math.round(lat / 100)}|${Math.round(lon / 100)}`;
    if (seen.has(key)) continue;
    seen.add(key);

    if (!countryIndex.has(cc)) {
      if (!countries.english(cc) || !countries.chinese(cc)) continue;  // no country name
      countryIndex.set(cc, countryCodes.length);
      countryCodes.push(cc);
    }
    const admin1Key = `${cc}.${place.admin1}`;
    const admin1En = place.admin1 ? admins.admin1.get(admin1Key) : undefined;
    let admin1Zh = adminZh.get(admin1Key) || '';
    if (!han.test(admin1Zh)) admin1Zh = '';
    if (admin1Zh) admin1Zh = (cc === 'JP' ? fromJapanese : fromTraditional)(admin1Zh);
    const admin2En = place.admin2 ? admins.admin2.get(`${admin1Key}.${place.admin2}`) : undefined;
    const admin1 = admin1En ? area(plainLatin(admin1En), admin1Zh) : -1;
    const admin2 = admin2En ? area(plainLatin(admin2En), '') : -1;
    const chinese = nameChinese(place);
    const nameZh = chinese.simplified || '';
    const nameZhHant = nameZh && traditionalOf(nameZh, chinese.traditional);

    stats.places += 1;
    if (nameZh) stats.chinese += 1;
    if (nameZhHant) stats.traditional += 1;
    if (admin1 >= 0) stats.admin1 += 1;
    if (admin1Zh) stats.admin1Chinese += 1;
    if (admin2 >= 0) stats.admin2 += 1;
    lines.push(withTraditional([lat, lon, kindOf(place), place.population, countryIndex.get(cc),
      admin1, admin2, nameEn, nameZh].join('\t'), nameZhHant));
  }

  const text = [
    '# Places for the map search and the offline reverse geocoder, generated by',
    '# scripts/worlddata/generate.js from GeoNames (CC BY 4.0), Unicode CLDR and iso3166-2-db.',
    '# A Traditional Chinese name follows the Simplified one where the two differ.',
    `countries ${countryCodes.length}`,
    ...countryCodes.map((cc) => withTraditional(
      [cc, countries.english(cc), countries.chinese(cc)].join('\t'),
      traditionalOf(countries.chinese(cc)))),
    `areas ${areas.length}`,
    ...areas,
    `places ${lines.length}`,
    ...lines,
    '',
  ].join('\n');
  stats.countries = countryCodes.length;
  stats.areas = areas.length;
  return { text, stats };
}

module.exports = { buildIndex };
