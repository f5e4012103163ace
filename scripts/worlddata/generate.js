'use strict';
// Regenerates the world data under resources/ from the open data in node_modules:
//   cd scripts/worlddata && npm ci && node generate.js
// Writes resources/world-cities.json and resources/timezones/places.txt.

const fs = require('fs');
const path = require('path');
const { readPlaces } = require('./sources');
const { buildTable } = require('./cities');
const { zonePoints, thin, zoneFile } = require('./zones');

const RESOURCES = path.resolve(__dirname, '..', '..', 'resources');

function main() {
  const places = readPlaces();
  const { records, stats } = buildTable(places);
  const text = JSON.stringify(records);
  fs.writeFileSync(path.join(RESOURCES, 'world-cities.json'), text);
  const countries = new Set(records.map((r) => r.countryCode));
  console.log(`world-cities.json: ${records.length} records, ${countries.size} countries, ` +
    `${Buffer.byteLength(text)} bytes; Chinese names: ${stats.exemplar} CLDR, ` +
    `${stats.alternate} GeoNames, ${stats.none} none`);

  const zoneText = zoneFile(thin(zonePoints(places)));
  fs.mkdirSync(path.join(RESOURCES, 'timezones'), { recursive: true });
  fs.writeFileSync(path.join(RESOURCES, 'timezones', 'places.txt'), zoneText);
  console.log(`timezones/places.txt: ${zoneText.split('\n').length} lines, ` +
    `${Buffer.byteLength(zoneText)} bytes`);
}

main();
