#!/usr/bin/env node
// Checks what Signal K's NMEA 0183 parser made of the steering output (the JSON lines of
// deltas.js) against the situations the sentences were made for (the JSON lines of
// steering_cases) and GeographicLib's GeodSolve's figures of their legs on WGS-84 (the JSON lines
// of tests/geodesy/check_steering.py --reference): every sentence must arrive in order and parse,
// and its cross-track error, bearing and distance to the next point, the next point's position and
// the arrival must agree with the situation and GeodSolve.
//
//   node check_cases.js SITUATIONS REFERENCE DELTAS
'use strict';

const fs = require('fs');

const lines = (file) => fs.readFileSync(file, 'latin1').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
const situations = lines(process.argv[2]);
const references = lines(process.argv[3]);
const deltas = lines(process.argv[4]);

const metresPerNm = 1852;
const degrees = (radians) => (radians * 180) / Math.PI;
const radians = (deg) => (deg * Math.PI) / 180;
const angleOff = (a, b) => Math.abs(((a - b + 540) % 360) - 180);
const deg = (seconds) => seconds / 3600;

const failures = [];
const worst = {};
function near(what, got, expected, tolerance, where) {
  const off = /bearing|course|heading/.test(what) ? angleOff(degrees(got), expected) : Math.abs(got - expected);
  worst[what] = Math.max(worst[what] || 0, off);
  if (!(off <= tolerance)) failures.push(`${where}: ${what} ${got} against ${expected} (off by ${off})`);
}
function same(what, got, expected, where) {
  if (JSON.stringify(got) !== JSON.stringify(expected)) failures.push(`${where}: ${what} ${JSON.stringify(got)} against ${JSON.stringify(expected)}`);
}
function values(delta) {
  const out = {};
  for (const update of delta.updates) for (const v of update.values) out[v.path] = v.value;
  return out;
}
function nearPoint(what, got, expected, where) {
  if (!got) return failures.push(`${where}: no ${what}`);
  near(`${what} latitude`, got.latitude, deg(expected.latitude), 1e-6, where);
  near(`${what} longitude`, got.longitude, deg(expected.longitude), 1e-6, where);
}

// Ranges within 0.1 % or 0.01 NM, whichever is more, in metres.
const rangeTolerance = (rangeNm) => Math.max(0.01, 0.001 * rangeNm) * metresPerNm;

// The arrival circle is the route step's own test, in single precision.
function inCircle(destination, ship) {
  const f = Math.fround;
  const dx = destination.longitude - ship.longitude, dy = destination.latitude - ship.latitude;
  return f(f(f(Math.hypot(dx, dy)) * f(1.852)) / 60) <= 0.5;
}

let index = 0;
let sentencesChecked = 0;
situations.forEach((s, situation) => {
  const reference = references[situation];
  const ship = s.position;
  const stale = s.fixAgeSeconds > 3;
  s.sentences.forEach((sentence, i) => {
    const where = `${s.name}, ${sentence.slice(0, 6)} (${i + 1})`;
    const heard = deltas[index++];
    if (!heard || heard.sentence !== sentence) return failures.push(`${where}: heard ${heard && heard.sentence} instead of ${sentence}`);
    ++sentencesChecked;
    if (sentence.length + 2 > 82) failures.push(`${where}: ${sentence.length + 2} characters`);
    const type = sentence.slice(3, 6);
    const fields = sentence.split('*')[0].split(',');
    if (heard.error) return failures.push(`${where}: the parser says ${heard.error}`);
    if (heard.void) {
      if (!stale || !['APB', 'XTE'].includes(type)) failures.push(`${where}: void (${heard.void}) for a usable fix`);
      return;
    }
    if (!heard.delta) return failures.push(`${where}: the parser made nothing of it`);
    const v = values(heard.delta);
    const status = { RMB: fields[1], RMC: fields[2], APB: fields[1], XTE: fields[1] }[type];
    if (status !== undefined) same('status', status, stale ? 'V' : 'A', where);
    same('mode', fields[fields.length - 1], stale ? 'N' : 'A', where);
    if (type === 'RMC') {
      nearPoint('position', v['navigation.position'], ship, where);
      near('speed', v['navigation.speedOverGround'], (s.speedKnots * metresPerNm) / 3600, 0.05 * metresPerNm / 3600 + 1e-9, where);
      near('course', v['navigation.courseOverGroundTrue'], s.courseDegrees, 0.051, where);
      same('time', v['navigation.datetime'], '2026-12-20T00:05:07.000Z', where);
      return;
    }
    const reached = s.reached && i < 4;
    const leg = reached ? s.reached : s.leg;
    const g = reached ? reference.reached : reference.leg;
    const f = {
      bearing: g.bearing, track: g.track, rangeNm: g.rangeNm, perpendicular: g.perpendicularPassed,
      // Signal K counts the error positive when the way back is to the left, as GeodSolve's
      // figure is when the ship lies to the right of the leg.
      xteNm: Math.sign(g.xteNm) * Math.min(Math.abs(g.xteNm), 9.99),
    };
    const arrived = reached || inCircle(leg.destination, ship);
    const xteMetres = f.xteNm * metresPerNm;
    // Two decimals of a nautical mile: 9.26 m either way.
    const xteTolerance = 0.0051 * metresPerNm;
    if (type === 'RMB') {
      nearPoint('next point', v['navigation.courseRhumbline.nextPoint.position'], leg.destination, where);
      near('bearing to the next point', v['navigation.courseRhumbline.nextPoint.bearingTrue'], f.bearing, 0.051, where);
      near('distance to the next point', v['navigation.courseRhumbline.nextPoint.distance'], f.rangeNm * metresPerNm, rangeTolerance(f.rangeNm), where);
      near('cross-track error', v['navigation.courseRhumbline.crossTrackError'], xteMetres, xteTolerance, where);
      same('next point id', v['navigation.courseRhumbline.nextPoint.ID'], leg.destinationId, where);
      same('previous point id', v['navigation.courseRhumbline.previousPoint.ID'], leg.originId, where);
      same('arrival flag', fields[13], arrived ? 'A' : 'V', where);
      const closing = s.speedKnots * Math.cos(radians(s.courseDegrees - f.bearing));
      near('velocity made good', v['navigation.courseRhumbline.nextPoint.velocityMadeGood'],
        (Math.max(0, closing) * metresPerNm) / 3600, (0.051 * metresPerNm) / 3600, where);
    } else if (type === 'APB') {
      near('cross-track error', v['navigation.courseRhumbline.crossTrackError'], xteMetres, xteTolerance, where);
      near('bearing of the leg', v['navigation.courseRhumbline.bearingTrackTrue'], f.track, 0.051, where);
      near('bearing to the next point', v['navigation.courseRhumbline.nextPoint.bearingTrue'], f.bearing, 0.051, where);
      near('heading to steer', v['steering.autopilot.target.headingTrue'], f.bearing, 0.051, where);
      same('next point id', v['navigation.courseRhumbline.nextPoint.ID'], leg.destinationId, where);
      same('arrival circle entered', v['notifications.arrivalCircleEntered'] !== null, arrived, where);
      same('perpendicular passed', v['notifications.perpendicularPassed'] !== null, f.perpendicular, where);
    } else if (type === 'XTE') {
      near('cross-track error', v['navigation.courseRhumbline.crossTrackError'], xteMetres, xteTolerance, where);
    } else if (type === 'BWC') {
      const gc = { rangeNm: g.rangeNm, bearing: g.bearing };
      nearPoint('next point', v['navigation.courseGreatCircle.nextPoint.position'], leg.destination, where);
      near('great-circle distance', v['navigation.courseGreatCircle.nextPoint.distance'], gc.rangeNm * metresPerNm, rangeTolerance(gc.rangeNm), where);
      near('great-circle bearing', v['navigation.courseGreatCircle.bearingTrackTrue'], gc.bearing, 0.051, where);
      // BWC has a time without a date: the parser gives it today's.
      same('time', (heard.delta.updates[0].timestamp || '').slice(11), '00:05:07.000Z', where);
    } else {
      failures.push(`${where}: a sentence of an unexpected type`);
    }
  });
});
if (index !== deltas.length) failures.push(`${deltas.length - index} sentences more than were sent`);

const figures = Object.entries(worst).map(([what, off]) => `${what} ${off.toPrecision(3)}`).join(', ');
console.log(`${sentencesChecked} sentences of ${situations.length} situations parsed by Signal K; largest differences: ${figures}`);
if (failures.length) {
  for (const f of failures) console.log('FAIL ' + f);
  process.exit(1);
}
