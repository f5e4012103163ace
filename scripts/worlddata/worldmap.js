'use strict';
// Builds the map's shapes from Natural Earth's land and country polygons (world-atlas
// TopoJSON): land to fill and the borders between countries, at two levels of detail, cut into
// tiles so that a close-up view only draws what it shows.

const { atlas } = require('./sources');

// Coordinates are stored in hundredths of a degree (about 1 km) as 16-bit integers.
const SCALE = 100;

// The coarse level draws the whole world; each finer one takes over once the world is this many
// points wide (about four and thirty points a degree).
const LEVELS = [
  { land: 'land-110m', countries: 'countries-110m', minWorldWidth: 0, tileDegrees: 360,
    tolerance: 0.05 },
  { land: 'land-50m', countries: 'countries-50m', minWorldWidth: 1500, tileDegrees: 10,
    tolerance: 0.02 },
  { land: 'land-10m', countries: 'countries-10m', minWorldWidth: 12000, tileDegrees: 5,
    tolerance: 0.01 },
];
// Border lines are cut into runs of at most this many points, each with its own bounds.
const LINE_RUN = 48;

// The arcs of a topology in degrees: delta-encoded integers undone and the transform applied.
function decodeArcs(topology) {
  const { scale, translate } = topology.transform;
  return topology.arcs.map((arc) => {
    let x = 0;
    let y = 0;
    return arc.map(([dx, dy]) => {
      x += dx;
      y += dy;
      return [x * scale[0] + translate[0], y * scale[1] + translate[1]];
    });
  });
}

// A ring or line from arc indices (a negative index ~i is arc i reversed); each arc after the
// first repeats the previous one's last point.
function stitch(arcs, indices) {
  const points = [];
  for (const index of indices) {
    const arc = index >= 0 ? arcs[index] : [...arcs[~index]].reverse();
    points.push(...(points.length ? arc.slice(1) : arc));
  }
  return points;
}

// Polygons (lists of rings, the first one outer) of every land geometry.
function landPolygons(topology) {
  const arcs = decodeArcs(topology);
  const polygons = [];
  const add = (geometry) => {
    if (geometry.type === 'GeometryCollection') geometry.geometries.forEach(add);
    else if (geometry.type === 'Polygon') polygons.push(geometry.arcs.map((r) => stitch(arcs, r)));
    else if (geometry.type === 'MultiPolygon') {
      for (const polygon of geometry.arcs) polygons.push(polygon.map((r) => stitch(arcs, r)));
    }
  };
  for (const object of Object.values(topology.objects)) add(object);
  return polygons;
}

// The borders between two countries: the arcs that two different country geometries share
// (the coast belongs to one country only).
function borderLines(topology) {
  const arcs = decodeArcs(topology);
  const owners = arcs.map(() => new Set());
  const visit = (node, owner) => {
    if (Array.isArray(node)) node.forEach((n) => (Array.isArray(n) ? visit(n, owner) : owners[n < 0 ? ~n : n].add(owner)));
  };
  topology.objects.countries.geometries.forEach((geometry, i) => visit(geometry.arcs || [], i));
  return arcs.filter((_, i) => owners[i].size >= 2);
}

// Longitudes made continuous along a ring or line: a step across the 180th meridian continues
// past it (to 181 rather than -179), so that no edge spans the whole world; the renderer draws
// the world side by side and takes such points as they are. A shape that starts west of -180
// is moved east by a whole turn (Eurasia then runs to 190).
function unwrap(points) {
  const out = [];
  for (const [lon, lat] of points) {
    if (!out.length) {
      out.push([lon, lat]);
      continue;
    }
    const previous = out[out.length - 1][0];
    let step = lon - previous;
    if (step > 180) step -= 360;
    if (step < -180) step += 360;
    out.push([previous + step, lat]);
  }
  // A ring round a pole (Antarctica) goes once round the world; it keeps its cut at the
  // meridian, whose closing edge runs along the pole, off the map.
  if (Math.abs(out[out.length - 1][0] - out[0][0]) > 180) return points;
  const west = Math.min(...out.map((p) => p[0]));
  const shift = west >= 180 ? -360 : west < -180 - 1e-9 ? 360 : 0;
  return shift ? out.map(([lon, lat]) => [lon + shift, lat]) : out;
}

// Douglas-Peucker in degrees; the ends always stay.
function simplify(points, tolerance) {
  if (points.length <= 2) return points;
  const keep = new Uint8Array(points.length);
  keep[0] = keep[points.length - 1] = 1;
  const stack = [[0, points.length - 1]];
  while (stack.length) {
    const [first, last] = stack.pop();
    const [ax, ay] = points[first];
    const [bx, by] = points[last];
    const dx = bx - ax;
    const dy = by - ay;
    const length = Math.hypot(dx, dy);
    let farthest = -1;
    let distance = tolerance;
    for (let i = first + 1; i < last; i++) {
      const [px, py] = points[i];
      const d = length === 0 ? Math.hypot(px - ax, py - ay)
        : Math.abs(dy * (px - ax) - dx * (py - ay)) / length;
      if (d > distance) {
        distance = d;
        farthest = i;
      }
    }
    if (farthest >= 0) {
      keep[farthest] = 1;
      stack.push([first, farthest], [farthest, last]);
    }
  }
  return points.filter((_, i) => keep[i]);
}

function quantise(points) {
  const out = [];
  for (const [lon, lat] of points) {
    const q = [Math.round(lon * SCALE), Math.round(lat * SCALE)];
    const last = out[out.length - 1];
    if (!last || last[0] !== q[0] || last[1] !== q[1]) out.push(q);
  }
  return out;
}

// Sutherland-Hodgman against one edge of the tile.
function clipEdge(ring, inside, cross) {
  const out = [];
  for (let i = 0; i < ring.length; i++) {
    const current = ring[i];
    const previous = ring[(i + ring.length - 1) % ring.length];
    if (inside(current)) {
      if (!inside(previous)) out.push(cross(previous, current));
      out.push(current);
    } else if (inside(previous)) {
      out.push(cross(previous, current));
    }
  }
  return out;
}

function clipRing(ring, [x0, y0, x1, y1]) {
  const atX = (x) => (a, b) => [x, a[1] + ((b[1] - a[1]) * (x - a[0])) / (b[0] - a[0])];
  const atY = (y) => (a, b) => [a[0] + ((b[0] - a[0]) * (y - a[1])) / (b[1] - a[1]), y];
  let r = ring;
  r = clipEdge(r, (p) => p[0] >= x0, atX(x0));
  r = clipEdge(r, (p) => p[0] <= x1, atX(x1));
  r = clipEdge(r, (p) => p[1] >= y0, atY(y0));
  r = clipEdge(r, (p) => p[1] <= y1, atY(y1));
  return r;
}

function bounds(points) {
  let box = [Infinity, Infinity, -Infinity, -Infinity];
  for (const [x, y] of points) {
    box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
  }
  return box;
}

// Land polygons cut into tiles of the level's size; rings that vanish in a tile are dropped,
// and a polygon whose outer ring vanishes goes with its holes.
function tiledLand(polygons, tileDegrees, tolerance) {
  const out = [];
  for (const polygon of polygons) {
    const rings = polygon.map((ring) => simplify(unwrap(ring), tolerance));
    if (tileDegrees >= 360) {
      // One tile for the whole world: the polygon as it is, once.
      const outer = quantise(rings[0]);
      if (outer.length < 3) continue;
      const whole = [outer, ...rings.slice(1).map(quantise).filter((ring) => ring.length >= 3)];
      out.push({ box: bounds(whole.flat()), rings: whole });
      continue;
    }
    const [minX, minY, maxX, maxY] = bounds(rings[0]);
    for (let tx = Math.floor((minX + 180) / tileDegrees); tx * tileDegrees - 180 < maxX; tx++) {
      for (let ty = Math.floor((minY + 90) / tileDegrees); ty * tileDegrees - 90 < maxY; ty++) {
        const tile = [tx * tileDegrees - 180, ty * tileDegrees - 90,
          (tx + 1) * tileDegrees - 180, (ty + 1) * tileDegrees - 90];
        const clipped = rings.map((ring) => quantise(clipRing(ring, tile)))
          .filter((ring) => ring.length >= 3);
        if (!clipped.length || clipped[0].length < 3) continue;
        out.push({ box: bounds(clipped.flat()), rings: clipped });
      }
    }
  }
  return out;
}

function runs(lines, tolerance) {
  const out = [];
  for (const line of lines) {
    const points = quantise(simplify(unwrap(line), tolerance));
    for (let start = 0; start < points.length - 1; start += LINE_RUN - 1) {
      const run = points.slice(start, start + LINE_RUN);
      if (run.length >= 2) out.push({ box: bounds(run), points: run });
    }
  }
  return out;
}

// Binary form read by the app's WorldMap (little-endian):
//   "CVMP", version u8 (1), level count u8, two zero bytes; then per level:
//   minimum world width u32 (points), polygon count u32, line count u32,
//   polygons: bounds i16 x4 (west, south, east, north), ring count u16, per ring a point
//     count u32 and the points (longitude, latitude) as i16 pairs,
//   lines: bounds i16 x4, point count u32, points.
// Coordinates are in hundredths of a degree; longitudes may run a little past ±180 (unwrap).
function mapFile() {
  const chunks = [];
  const header = Buffer.alloc(8);
  header.write('CVMP', 0, 'ascii');
  header.writeUInt8(1, 4);
  header.writeUInt8(LEVELS.length, 5);
  chunks.push(header);
  const stats = [];
  const i16 = (values) => {
    const b = Buffer.alloc(values.length * 2);
    values.forEach((v, i) => b.writeInt16LE(v, i * 2));
    return b;
  };
  const u32 = (value) => {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(value, 0);
    return b;
  };
  for (const level of LEVELS) {
    const polygons = tiledLand(landPolygons(atlas(level.land)), level.tileDegrees, level.tolerance);
    const lines = runs(borderLines(atlas(level.countries)), level.tolerance);
    chunks.push(u32(level.minWorldWidth), u32(polygons.length), u32(lines.length));
    let points = 0;
    for (const polygon of polygons) {
      const rings = Buffer.alloc(2);
      rings.writeUInt16LE(polygon.rings.length, 0);
      chunks.push(i16(polygon.box), rings);
      for (const ring of polygon.rings) {
        chunks.push(u32(ring.length), i16(ring.flat()));
        points += ring.length;
      }
    }
    for (const line of lines) {
      chunks.push(i16(line.box), u32(line.points.length), i16(line.points.flat()));
      points += line.points.length;
    }
    stats.push(`${level.land}: ${polygons.length} polygons, ${lines.length} border runs, ` +
      `${points} points`);
  }
  return { data: Buffer.concat(chunks), stats };
}

module.exports = { mapFile };
