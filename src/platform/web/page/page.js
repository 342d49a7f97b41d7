// The navigator's screen on a canvas and its keys as buttons. The screen arrives as Server-Sent
// Events from /screen: each event holds the bands of 16 dot rows that changed since the picture
// this page has, as runs of colour numbers, and the palette they are shown in. Keys go to /key
// with the token in a header, never in an address of their own.
'use strict';

const width = 640, height = 400, bandRows = 16;

// The token comes in the page's address, which browsers keep in their history and show to whoever
// looks over a shoulder: it is taken out of the address at once and kept in this tab's session
// storage only, so that a reload still has it and closing the tab forgets it.
function takeToken() {
  const asked = new URLSearchParams(location.search);
  const given = asked.get('token');
  if (given === null) return sessionStorage.getItem('token') || '';
  asked.delete('token');
  const rest = asked.toString();
  history.replaceState(null, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
  if (given) sessionStorage.setItem('token', given);
  return given;
}
const token = takeToken();
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const image = context.createImageData(width, height);
const dots = new Uint8Array(width * height);
const statusLine = document.getElementById('status');
let palette = null;  // eight [r, g, b]
let stream = null;
let reconnectTimer = 0;
let silenceTimer = 0;
const reconnectMs = 1000;
// The server says something at least every five seconds; after this long without a word the
// connection is taken for lost (a phone that left the network closes nothing).
const silenceMs = 12000;

function say(text) { statusLine.textContent = text; }

function setConnection(state) {
  document.body.dataset.connection = state;
}

function rgbOf(hex) {
  return [1, 3, 5].map(at => parseInt(hex.substr(at, 2), 16));
}

// The page's own colours follow the palette: its ground, its ink and the bars' blue.
function takePalette(colours) {
  const next = colours.map(rgbOf);
  const same = palette && next.every((rgb, i) => rgb.every((v, j) => v === palette[i][j]));
  if (same) return false;
  palette = next;
  const css = rgb => `rgb(${rgb[0]}, ${rgb[1]}, ${rgb[2]})`;
  const style = document.documentElement.style;
  style.setProperty('--ground', css(palette[0]));
  style.setProperty('--ink', css(palette[7]));
  style.setProperty('--accent', css(palette[1]));
  style.setProperty('--stop', css(palette[2]));
  return true;
}

// A band's runs: a byte a run, the colour in the low three bits and the length less one above.
function takeBand(band, text) {
  const runs = atob(text);
  const end = (band + 1) * bandRows * width;
  let at = band * bandRows * width;
  for (let i = 0; i < runs.length && at < end; ++i) {
    const run = runs.charCodeAt(i);
    dots.fill(run & 7, at, Math.min(end, at + (run >> 3) + 1));
    at += (run >> 3) + 1;
  }
}

function paintRows(firstRow, rows) {
  const pixels = image.data;
  for (let i = firstRow * width, end = (firstRow + rows) * width; i < end; ++i) {
    const rgb = palette[dots[i]];
    pixels[i * 4] = rgb[0];
    pixels[i * 4 + 1] = rgb[1];
    pixels[i * 4 + 2] = rgb[2];
    pixels[i * 4 + 3] = 255;
  }
  context.putImageData(image, 0, 0, 0, firstRow, width, rows);
}

function takeScreen(event) {
  const picture = JSON.parse(event.data);
  const repaint = takePalette(picture.palette);
  for (const [band, runs] of picture.bands) takeBand(band, runs);
  if (repaint) {
    paintRows(0, height);
  } else {
    for (const [band] of picture.bands) paintRows(band * bandRows, bandRows);
  }
  if (picture.alarms) takeAlarms(picture.alarms);
  if (picture.helm) takeHelm(picture.helm);
  if (picture.language) takeLanguage(picture.language);
  canvas.dataset.generation = picture.generation;
  canvas.dataset.pictures = Number(canvas.dataset.pictures || 0) + 1;
  canvas.dataset.latencyMs = Math.round(Date.now() - picture.published);
  setConnection('online');
}

function heard() {
  clearTimeout(silenceTimer);
  silenceTimer = setTimeout(lost, silenceMs);
}

function lost() {
  setConnection('offline');
  if (stream) stream.close();
  stream = null;
  clearTimeout(silenceTimer);
  clearTimeout(reconnectTimer);
  reconnectTimer = setTimeout(connect, reconnectMs);
}

// The browser's own retries end for good at an answer other than 200 (a navigator with eight
// viewers already): so every loss is retried here, a second later, for as long as the page is open.
function connect() {
  stream = new EventSource('screen');
  stream.addEventListener('screen', event => { heard(); takeScreen(event); });
  stream.addEventListener('alive', heard);
  stream.addEventListener('open', heard);
  stream.addEventListener('error', lost);
}

async function press(key) {
  const headers = { 'Content-Type': 'text/plain' };
  if (token) headers.Authorization = 'Bearer ' + token;
  try {
    const answer = await fetch('key', { method: 'POST', headers, body: key, cache: 'no-store', credentials: 'omit' });
    document.body.dataset.keyAnswer = answer.status;
    if (answer.status === 204) say('');
    else if (answer.status === 403) say('Keys refused: open the address with the token that the navigator told at its start.');
    else if (answer.status === 429) say('Too many presses at once: the navigator takes ten a second.');
    else say('The navigator refused the key (' + answer.status + ').');
  } catch (error) {
    document.body.dataset.keyAnswer = 'lost';
    say('The key did not reach the navigator.');
  }
}

// The navigator's alarms: the newest ringing one's text (else the newest answered one's) above the
// keys, and while one rings a tone every two seconds (Web Audio) and the phone's vibration, where
// the browser allows them. The button answers as Escape does.
const alarmBox = document.getElementById('alarm');
const alarmText = document.getElementById('alarm-text');
const ringEveryMs = 2000;
let audio = null;
let ringTimer = 0;

function tone() {
  if (!audio || audio.state !== 'running') return;
  const oscillator = audio.createOscillator(), gain = audio.createGain();
  oscillator.frequency.value = 880;
  gain.gain.setValueAtTime(0.4, audio.currentTime);
  gain.gain.exponentialRampToValueAtTime(0.001, audio.currentTime + 0.5);
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start();
  oscillator.stop(audio.currentTime + 0.5);
}

function ring() {
  tone();
  if (navigator.vibrate) navigator.vibrate([300, 150, 300]);
  document.body.dataset.rings = Number(document.body.dataset.rings || 0) + 1;
}

// The page's own words follow the language of the screens: the answer button is the one word of
// the page the Japanese screens have in Japanese.
const answerWords = { ja: '応答', en: 'Answer' };
function takeLanguage(language) {
  if (document.body.dataset.language === language || !answerWords[language]) return;
  document.body.dataset.language = language;
  document.documentElement.lang = language;
  document.getElementById('answer').textContent = answerWords[language];
  showView();
}

function takeAlarms(alarms) {
  const ringing = alarms.filter(alarm => alarm.state === 'new');
  const shown = ringing.length ? ringing[ringing.length - 1] : alarms[alarms.length - 1];
  alarmBox.hidden = !shown;
  alarmBox.dataset.state = shown ? shown.state : '';
  alarmText.textContent = shown ? shown.text : '';
  if (ringing.length && !ringTimer) {
    ring();
    ringTimer = setInterval(ring, ringEveryMs);
  } else if (!ringing.length && ringTimer) {
    clearInterval(ringTimer);
    ringTimer = 0;
  }
}

// A browser plays sound only after the user has touched the page: the first touch readies it.
document.addEventListener('pointerdown', () => {
  if (!audio && window.AudioContext) audio = new AudioContext();
  if (audio && audio.state === 'suspended') audio.resume();
}, { capture: true });
document.getElementById('answer').addEventListener('click', () => press('ESC'));

// A held arrow repeats, as a keyboard's does.
const repeatDelayMs = 400, repeatEveryMs = 100;
for (const button of document.querySelectorAll('button[data-key]')) {
  let repeat = 0;
  const release = () => {
    clearTimeout(repeat);
    clearInterval(repeat);
    button.classList.remove('held');
  };
  button.addEventListener('pointerdown', event => {
    event.preventDefault();
    button.classList.add('held');
    press(button.dataset.key);
    if (button.hasAttribute('data-repeat')) {
      repeat = setTimeout(() => { repeat = setInterval(() => press(button.dataset.key), repeatEveryMs); }, repeatDelayMs);
    }
  });
  for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, release);
  // A click without a pointer (a keyboard's Enter on a focused button).
  button.addEventListener('click', event => { if (event.detail === 0) press(button.dataset.key); });
}

// The keys of a keyboard, where the page is opened on a computer.
const keyboardKeys = {
  Enter: 'RETURN', Escape: 'ESC', ' ': 'SPACE', Backspace: 'BS', ArrowUp: 'UP', ArrowDown: 'DOWN',
  ArrowLeft: 'LEFT', ArrowRight: 'RIGHT', Pause: 'STOP',
};
for (let f = 1; f <= 10; ++f) keyboardKeys['F' + f] = 'F' + f;
document.addEventListener('keydown', event => {
  const key = keyboardKeys[event.key];
  if (!key || event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();
  press(key);
});

// The canvas at the largest whole number of device pixels a dot from two up that fits, else as
// large as fits (the dots then differ by a device pixel at most, never blurred). It fits the width
// above the keys, or beside them where the page is wide and low.
function fit() {
  const frame = document.getElementById('frame');
  const controls = document.getElementById('controls');
  const ratio = window.devicePixelRatio || 1;
  const beside = getComputedStyle(document.body).flexDirection === 'row';
  // The keys grow into the height the screen leaves them: what they need is their height ungrown.
  controls.style.flex = 'none';
  const keysHeight = controls.offsetHeight;
  controls.style.flex = '';
  const across = (beside ? window.innerWidth - controls.offsetWidth : window.innerWidth) * ratio / width;
  const down = (beside ? window.innerHeight : window.innerHeight - keysHeight) * ratio / height;
  const fits = Math.max(0.25, Math.min(across, down));
  const scale = fits >= 2 ? Math.floor(fits) : fits;
  canvas.style.width = (width * scale / ratio) + 'px';
  canvas.style.height = (height * scale / ratio) + 'px';
  frame.style.height = beside ? '' : canvas.style.height;
}
window.addEventListener('resize', fit);
fit();

// The helm view: the figures a helmsman reads, large, from the same feed as the screen (the
// navigator's state at each fix). One tap switches between the views; the page remembers the
// choice. The red MOB button shows only where the navigator marks a man overboard (--mob): a
// first tap marks the position of that moment, a second within 3 seconds confirms it, as F12 does.
const viewWords = { ja: ['操舵', '画面'], en: ['Helm', 'Screen'] };
const mobWords = { ja: ['MOB', 'もう一度で確定'], en: ['MOB', 'Again: mark'] };
const mobConfirmMs = 3000;
const viewButton = document.getElementById('view');
const mobButton = document.getElementById('mob');
const anchorButton = document.getElementById('anchor');
anchorButton.addEventListener('click', () => press('A'));
let mobAskedTimer = 0;

function storedView() {
  try { return localStorage.getItem('view') === 'helm' ? 'helm' : 'screen'; } catch (error) { return 'screen'; }
}

function showView() {
  const view = document.body.dataset.view || 'screen';
  const words = viewWords[document.body.dataset.language] || viewWords.ja;
  viewButton.textContent = view === 'helm' ? words[1] : words[0];
  viewButton.setAttribute('aria-pressed', view === 'helm' ? 'true' : 'false');
  document.getElementById('helm').hidden = view !== 'helm';
  const mob = mobWords[document.body.dataset.language] || mobWords.ja;
  mobButton.textContent = mobButton.hasAttribute('data-asking') ? mob[1] : mob[0];
  fit();
}

function chooseView(view) {
  document.body.dataset.view = view;
  try { localStorage.setItem('view', view); } catch (error) { /* a private window keeps nothing */ }
  showView();
}

function figure(id, value, digits) {
  const shown = value === null || value === undefined ? '--' : Number(value).toFixed(digits);
  document.getElementById(id).textContent = shown;
}

function takeHelm(helm) {
  figure('helm-sog', helm.sogKnots, 1);
  figure('helm-cog', helm.cogDeg === null ? null : Math.round(helm.cogDeg) % 360, 0);
  const waypoint = helm.waypoint;
  document.getElementById('helm-waypoint').hidden = !waypoint;
  if (waypoint) {
    document.getElementById('helm-wp').textContent = waypoint.id;
    figure('helm-range', waypoint.rangeNm, 2);
    figure('helm-bearing', Math.round(waypoint.bearingDeg) % 360, 0);
    figure('helm-xte', waypoint.xteNm, 2);
    // The side to steer to, as an arrow a helmsman takes in at a glance.
    document.getElementById('helm-steer').textContent = waypoint.steer === 'L' ? 'NM \u25C0 L' : 'NM R \u25B6';
    document.getElementById('helm-eta').textContent = waypoint.eta || '--:--';
  }
  const anchor = helm.anchor;
  document.getElementById('helm-anchor').hidden = !(anchor && anchor.watching);
  if (anchor && anchor.watching) {
    figure('helm-anchor-range', anchor.rangeM, 0);
    figure('helm-anchor-bearing', anchor.bearingDeg === null ? null : Math.round(anchor.bearingDeg) % 360, 0);
    figure('helm-anchor-swing', anchor.maxSwingM, 0);
  }
  // The anchor button shows only where the navigator keeps an anchor watch (--anchor): a tap
  // drops the anchor, and two within 3 seconds end the watch, as A does.
  anchorButton.hidden = !anchor;
  const mob = helm.mob;
  mobButton.hidden = !mob;
  document.getElementById('helm-mob').hidden = !(mob && mob.position);
  if (mob && mob.position) {
    figure('helm-mob-range', mob.rangeNm, 3);
    figure('helm-mob-bearing', mob.bearingDeg === null ? null : Math.round(mob.bearingDeg) % 360, 0);
  }
  document.body.dataset.helmFixes = Number(document.body.dataset.helmFixes || 0) + 1;
}

viewButton.addEventListener('click', () => chooseView(document.body.dataset.view === 'helm' ? 'screen' : 'helm'));
mobButton.addEventListener('click', () => {
  press('F12');
  if (mobButton.hasAttribute('data-asking')) {
    mobButton.removeAttribute('data-asking');
    clearTimeout(mobAskedTimer);
  } else {
    mobButton.setAttribute('data-asking', '');
    mobAskedTimer = setTimeout(() => { mobButton.removeAttribute('data-asking'); showView(); }, mobConfirmMs);
  }
  showView();
});
document.body.dataset.view = storedView();
showView();

if (!token) say('View only: keys need the address with the token that the navigator told at its start.');
context.fillStyle = '#000';
context.fillRect(0, 0, width, height);
connect();
