'use strict';
// Measures how well "the zone of the nearest known place" predicts a place's zone:
// one place in ten (a fixed pseudo-random choice) is held out, the data are built from
// the rest exactly as generate.js builds them, and each held-out place is looked up.
//   node evaluate.js

const { readPlaces } = require('./sources');
const { zonePoints, thin, REACH_KM, NEWER_ZONES } = require('./zones');

const EARTH_KM = 6371.0088;
const rad = (d) => (d * Math.PI) / 180;

function distanceKm(lat1, lon1, lat2, lon2) {
  const a = Math.sin(rad(lat2 - lat1) / 2) ** 2 +
    Math.cos(rad(lat1)) * Math.cos(rad(lat2)) * Math.sin(rad(lon2 - lon1) / 2) ** 2;
  return 2 * EARTH_KM * Math.asin(Math.min(1, Math.sqrt(a)));
}

// Brute force over one-degree cells around the point: slow but plainly right.
function nearestZone(grid, lat, lon) {
  let best = null;
  for (let radius = 0; radius <= 6; radius += 1) {
    const cellLat = Math.floor(lat);
    const cellLon = Math.floor(lon);
    for (let dy = -radius; dy <= radius; dy += 1) {
      for (let dx = -radius; dx <= radius; dx += 1) {
        if (Math.max(Math.abs(dx), Math.abs(dy)) !== radius) continue;
        const key = `${cellLat + dy},${(((cellLon + dx + 180) % 360) + 360) % 360 - 180}`;
        for (const p of grid.get(key) || []) {
          const d = distanceKm(lat, lon, p.lat, p.lon);
          if (!best || d < best.d) best = { d, zone: p.zone };
        }
      }
    }
    if (best && best.d < radius * 111 * Math.cos(rad(Math.min(89, Math.abs(lat) + radius)))) break;
  }
  return best && best.d <= REACH_KM ? best.zone : 'GMT';
}

// Two instants, one in each half of the year, so daylight-saving time counts too.
const INSTANTS = [Date.UTC(2025, 0, 15, 12), Date.UTC(2025, 6, 15, 12)].map((t) => new Date(t));
const clockCache = new Map();

// The zone's wall-clock readings at INSTANTS: zones that agree show the same local time.
function clock(zone) {
  if (!clockCache.has(zone)) {
    const format = new Intl.DateTimeFormat('en-GB', {
      timeZone: zone === 'GMT' ? 'Etc/GMT' : zone, hour: '2-digit', minute: '2-digit', hourCycle: 'h23',
    });
    clockCache.set(zone, INSTANTS.map((t) => format.format(t)).join(' '));
  }
  return clockCache.get(zone);
}

// The places generate.js would keep, stored as the app stores them, in one-degree cells.
function buildGrid(places) {
  const points = thin(zonePoints(places)).map((p) => ({
    lat: Math.round(p.lat * 100) / 100, lon: Math.round(p.lon * 100) / 100, zone: p.zone,
  }));
  const grid = new Map();
  for (const p of points) {
    const key = `${Math.floor(p.lat)},${Math.floor(p.lon)}`;
    if (!grid.has(key)) grid.set(key, []);
    grid.get(key).push(p);
  }
  return { grid, size: points.length };
}

// The cities of the shipped table, looked up in the full data, against their own zone.
function checkTable(places) {
  const table = require('../../resources/world-cities.json');
  const byId = new Map(places.map((p) => [p.id, p]));
  const { grid } = buildGrid(places);
  let known = 0;
  let right = 0;
  for (const record of table) {
    const place = byId.get(record.id.slice(2));
    if (!place) continue;
    known += 1;
    const expected = NEWER_ZONES.get(place.zone) || place.zone;
    if (nearestZone(grid, Number(record.lat), Number(record.lon)) === expected) right += 1;
  }
  console.log(`table cities given their own zone: ${right} of ${known}`);
}

function main() {
  const places = readPlaces().filter((p) => p.zone);
  let seed = 20240601;
  const random = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed / 4294967296;
  };
  const heldOut = [];
  const kept = [];
  for (const p of places) (random() < 0.1 ? heldOut : kept).push(p);

  const { grid, size } = buildGrid(kept);
  let right = 0;
  let sameClock = 0;
  let weightedRight = 0;
  let weight = 0;
  const misses = new Map();
  for (const p of heldOut) {
    const expected = NEWER_ZONES.get(p.zone) || p.zone;
    const got = nearestZone(grid, Number(p.lat), Number(p.lon));
    const w = Math.max(p.population, 1);
    weight += w;
    if (clock(got) === clock(expected)) sameClock += 1;
    if (got === expected) { right += 1; weightedRight += w; }
    else misses.set(`${expected} -> ${got}`, (misses.get(`${expected} -> ${got}`) || 0) + 1);
  }
  console.log(`${size} places kept after thinning, ${heldOut.length} held out`);
  console.log(`right zone: ${(100 * right / heldOut.length).toFixed(2)} % of places, ` +
    `${(100 * weightedRight / weight).toFixed(2)} % weighted by population`);
  console.log(`right local time (same clock in January and July): ` +
    `${(100 * sameClock / heldOut.length).toFixed(2)} % of places`);
  console.log('most common misses:', [...misses].sort((a, b) => b[1] - a[1]).slice(0, 8));
}

main();
checkTable(readPlaces().filter((p) => p.zone));
