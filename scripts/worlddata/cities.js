'use strict';
// Builds the world-city table that the city search offers: about 4,500 cities of about
// 200 countries, picked by population so that every country's main cities are in it.

const OpenCC = require('opencc-js');
const { regionNames, exemplarCities, zoneLinks } = require('./sources');

const TARGET_RECORDS = 4500;
// A country is listed when its largest place reaches this population...
const COUNTRY_MIN_POPULATION = 15000;
// ...and brings at least its capital and its largest places, whatever the global order.
const GUARANTEED_PER_COUNTRY = 3;
// The rest is filled by population, never more than this many for one country.
const MAX_PER_COUNTRY = 300;
const MIN_POPULATION = 15000;

// The app's table leaves these out; the zone lookup keeps them.
const EXCLUDED_COUNTRIES = new Set(['CN', 'TW', 'HK', 'MO']);
// Sections of a city, historical, abandoned or destroyed places are no search results.
const EXCLUDED_FEATURES = new Set(['PPLX', 'PPLH', 'PPLQ', 'PPLW', 'PPLCH', 'STLMT']);

const FIRST_ID = '1850147';  // Tokyo
// The table ends with Yeovilton (GB), a village the GeoNames extract lacks. Places added
// by hand take ids from 90000001 up, a range GeoNames has not reached.
const EXTRA_LAST = {
  id: '90000001', asciiName: 'Yeovilton', name: 'Yeovilton', alternateNames: [],
  lat: '51.0', lon: '-2.6', countryCode: 'GB', population: 0, zone: 'Europe/London',
};

function countryNames() {
  const en = regionNames('en');
  const zh = regionNames('zh');
  // CLDR's English names disambiguate some pairs in ways that read badly in a city list
  // ("Congo - Kinshasa", "Myanmar (Burma)"); its alternative forms read better there.
  const english = (code) => {
    const name = en[code];
    if (name.includes(' - ') && en[`${code}-alt-variant`]) return en[`${code}-alt-variant`];
    if (name.includes('(') && en[`${code}-alt-short`]) return en[`${code}-alt-short`];
    return name;
  };
  return { english, chinese: (code) => zh[code] };
}

// Chinese names from CLDR's exemplar cities, keyed by "<zone>|<English name>".
function exemplarNames() {
  const links = zoneLinks();
  const canonical = (zone) => links.get(zone) || zone;
  const zh = exemplarCities('zh');
  const en = exemplarCities('en');
  const names = new Map();
  for (const [zone, chinese] of zh) {
    const english = en.get(zone) || zone.split('/').pop().replace(/_/g, ' ');
    names.set(`${canonical(zone)}|${english}`, chinese);
  }
  return { names, canonical };
}

const HAN_NAME = /^[\p{Script=Han}·\-－]+$/u;
const HAN_CHAR = /\p{Script=Han}/gu;
// Chinese writes foreign cities without their administrative suffix ("横滨", not "横滨市").
const ADMIN_SUFFIX = /(?:广域市|特别市|市)$/u;
// A Japanese form that the converter leaves alone.
const JAPANESE_FORMS = new Map([['戸', '户']]);

function withoutSuffix(name) {
  const stripped = name.replace(ADMIN_SUFFIX, '');
  return (stripped.match(HAN_CHAR) || []).length >= 2 ? stripped : name;
}

// Picks the Simplified Chinese name among a place's alternate names. GeoNames mixes
// Simplified, Traditional and Japanese spellings without saying which is which: a name
// that conversion to Simplified leaves unchanged is preferred, then the spelling most
// alternates agree on, then the shorter (so "横滨" wins over "横滨市").
function rankAbove(a, b) {
  const i = a.findIndex((v, k) => v !== b[k]);
  return i >= 0 && a[i] > b[i];
}

// Where Traditional characters are the local script, a Traditional spelling is as native as a
// Simplified one elsewhere ("九龍" is Kowloon's own name, written "九龙" in Simplified).
const TRADITIONAL_SCRIPT = new Set(['TW', 'HK', 'MO']);

// Names a place in both Chinese scripts: { simplified, traditional }, both null where no
// alternate name is Chinese. The Simplified name is picked as described above; the
// Traditional one is the place's own spelling where Traditional is the local script (the most
// common alternate that is written in Traditional and gives the chosen name), else the
// Simplified name converted with OpenCC's Taiwan dictionaries ("东京" -> "東京").
function makeChineseNamer() {
  const fromTraditional = OpenCC.Converter({ from: 't', to: 'cn' });
  const fromJapanese = OpenCC.Converter({ from: 'jp', to: 'cn' });
  const toTraditional = OpenCC.Converter({ from: 'cn', to: 'tw' });
  return (place) => {
    const convert = place.countryCode === 'JP' ? fromJapanese : fromTraditional;
    const traditional = TRADITIONAL_SCRIPT.has(place.countryCode);
    const candidates = new Map();
    for (const alternate of place.alternateNames) {
      if (!HAN_NAME.test(alternate) || (alternate.match(HAN_CHAR) || []).length < 2) continue;
      const simplified = withoutSuffix(
        [...convert(alternate)].map((ch) => JAPANESE_FORMS.get(ch) || ch).join(''));
      const entry = candidates.get(simplified) || { votes: 0, native: false, spellings: new Map() };
      entry.votes += 1;
      entry.native = entry.native || traditional || simplified === withoutSuffix(alternate);
      if (traditional && toTraditional(alternate) === alternate) {
        const spelling = withoutSuffix(alternate);
        entry.spellings.set(spelling, (entry.spellings.get(spelling) || 0) + 1);
      }
      candidates.set(simplified, entry);
    }
    let best = null;
    for (const [name, entry] of candidates) {
      const rank = [entry.native ? 1 : 0, entry.votes, -name.length];
      if (!best || rankAbove(rank, best.rank)) {
        best = { name, rank, entry };
      }
    }
    if (!best) return { simplified: null, traditional: null };
    let own = null;
    for (const [spelling, votes] of best.entry.spellings) {
      if (!own || votes > own.votes) own = { spelling, votes };
    }
    return { simplified: best.name, traditional: own ? own.spelling : toTraditional(best.name) };
  };
}

// The Simplified Chinese name alone, or null.
function makeChinesePicker() {
  const name = makeChineseNamer();
  return (place) => name(place).simplified;
}

const LATIN_LETTERS = new Map([
  ['ß', 'ss'], ['ø', 'o'], ['Ø', 'O'], ['æ', 'ae'], ['Æ', 'AE'], ['œ', 'oe'], ['Œ', 'OE'],
  ['đ', 'd'], ['Đ', 'D'], ['ł', 'l'], ['Ł', 'L'], ['ı', 'i'], ['ð', 'd'], ['þ', 'th'],
]);

// The English name: the place's own name without its accents ("Zurich", "Koln") where
// that leaves plain Latin letters, else GeoNames' ASCII spelling ("Zuerich" style
// transliterations only where nothing better exists).
function englishName(place) {
  const plain = [...place.name.normalize('NFD').replace(/\p{M}/gu, '')]
    .map((ch) => LATIN_LETTERS.get(ch) || ch).join('');
  return /^[\x20-\x7e]+$/.test(plain) ? plain : place.asciiName;
}

// Decimal text with 1 to 6 decimals, as the table writes coordinates.
function coordinateText(text) {
  const value = Number(text);
  if (!Number.isFinite(value)) throw new Error(`bad coordinate ${text}`);
  if (/^-?\d+\.\d{1,6}$/.test(text)) return text;
  if (/^-?\d+$/.test(text)) return `${text}.0`;
  return String(Number(value.toFixed(6)));
}

function selectCities(places) {
  const byCountry = new Map();
  for (const place of places) {
    if (EXCLUDED_COUNTRIES.has(place.countryCode) || EXCLUDED_FEATURES.has(place.featureCode)) continue;
    if (!place.countryCode || !place.asciiName) continue;
    if (!byCountry.has(place.countryCode)) byCountry.set(place.countryCode, []);
    byCountry.get(place.countryCode).push(place);
  }
  const chosen = new Map();  // geonames id -> place
  const perCountry = new Map();
  const take = (place) => {
    chosen.set(place.id, place);
    perCountry.set(place.countryCode, (perCountry.get(place.countryCode) || 0) + 1);
  };
  const pool = [];
  for (const list of byCountry.values()) {
    list.sort((a, b) => b.population - a.population || a.id - b.id);
    if (list[0].population < COUNTRY_MIN_POPULATION) continue;
    // One record per English name within a country: the most populous place keeps it.
    const seen = new Set();
    const distinct = list.filter((p) => !seen.has(englishName(p)) && seen.add(englishName(p)));
    const capital = distinct.find((p) => p.featureCode === 'PPLC');
    if (capital) take(capital);
    for (const place of distinct.slice(0, GUARANTEED_PER_COUNTRY)) if (!chosen.has(place.id)) take(place);
    for (const place of distinct) {
      if (!chosen.has(place.id) && place.population >= MIN_POPULATION) pool.push(place);
    }
  }
  pool.sort((a, b) => b.population - a.population || a.id - b.id);
  for (const place of pool) {
    if (chosen.size >= TARGET_RECORDS - 1) break;
    if ((perCountry.get(place.countryCode) || 0) >= MAX_PER_COUNTRY) continue;
    take(place);
  }
  return [...chosen.values()];
}

function buildTable(places) {
  const countries = countryNames();
  const exemplar = exemplarNames();
  const pickChinese = makeChinesePicker();

  const selected = selectCities(places);
  const first = selected.find((p) => p.id === FIRST_ID);
  if (!first) throw new Error('Tokyo is missing from the selection');
  const ordered = [first,
    ...selected.filter((p) => p !== first).sort((a, b) => b.population - a.population || a.id - b.id),
    EXTRA_LAST];

  const stats = { exemplar: 0, alternate: 0, none: 0 };
  const records = ordered.map((place) => {
    const cityEn = englishName(place);
    const zone = exemplar.canonical(place.zone);
    let cityZh = [cityEn, place.asciiName, place.name]
      .map((name) => exemplar.names.get(`${zone}|${name}`)).find(Boolean);
    if (cityZh) stats.exemplar += 1;
    else if ((cityZh = pickChinese(place))) stats.alternate += 1;
    else { cityZh = cityEn; stats.none += 1; }
    return {
      id: `${place.countryCode}${place.id}`,
      cityEn,
      cityZh,
      countryCode: place.countryCode,
      countryEn: countries.english(place.countryCode),
      countryZh: countries.chinese(place.countryCode),
      lat: coordinateText(place.lat),
      lon: coordinateText(place.lon),
    };
  });
  for (const r of records) {
    if (!r.countryEn || !r.countryZh) throw new Error(`no country name for ${r.countryCode}`);
  }
  return { records, stats };
}

module.exports = { buildTable, countryNames, makeChinesePicker, makeChineseNamer, englishName };
