#!/usr/bin/env node
// Reads NMEA 0183 sentences and prints, one JSON line each, what Signal K's own NMEA 0183 parser
// makes of them: {"sentence": S, "delta": D}, {"sentence": S, "void": REASON} for a sentence that
// says its data are not valid, or {"sentence": S, "error": MESSAGE}.
//
//   node deltas.js [--count N] [--timeout SECONDS] [SOURCE]
//
// SOURCE: "-" or nothing for standard input, tcp:HOST:PORT (connected to, tried again until it
// answers), udp:PORT (datagrams to that port of 127.0.0.1), or a device path (a pseudo-terminal).
// It ends after N sentences, at the end of its input, or after SECONDS without a sentence.
'use strict';

const fs = require('fs');
const net = require('net');
const dgram = require('dgram');
const path = require('path');

const modules = path.resolve(process.env.SIGNALK_MODULES || path.join(__dirname, 'node_modules'));
const Parser = require(path.join(modules, '@signalk/nmea0183-signalk'));

const args = process.argv.slice(2);
let count = Infinity;
let timeoutSeconds = 10;
let source = '-';
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--count') count = Number(args[++i]);
  else if (args[i] === '--timeout') timeoutSeconds = Number(args[++i]);
  else source = args[i];
}

const parser = new Parser();
let seen = 0;
let partial = '';
let timer = null;
// Ends once what was written has gone out: a pipe's writes are not done when write returns.
const exit = () => process.stdout.write('', () => process.exit(0));
let finish = exit;

function rearm() {
  if (timer) clearTimeout(timer);
  timer = setTimeout(() => finish(), timeoutSeconds * 1000);
}

function report(sentence) {
  const out = { sentence };
  try {
    const delta = parser.parse(sentence);
    out.delta = delta;
  } catch (error) {
    // The parser declines a sentence whose status says "void" by throwing; that is its answer to
    // such a sentence, not a failure to read it.
    if (/void/.test(error.message)) out.void = error.message;
    else out.error = error.message;
  }
  process.stdout.write(JSON.stringify(out) + '\n');
  if (++seen >= count) finish();
}

function take(text) {
  rearm();
  partial += text;
  const lines = partial.split(/\r\n|\r|\n/);
  partial = lines.pop();
  for (const line of lines) if (line.length > 0) report(line);
}

rearm();
if (source === '-') {
  process.stdin.setEncoding('latin1');
  process.stdin.on('data', take);
  process.stdin.on('end', () => { if (partial) report(partial); finish(); });
} else if (source.startsWith('tcp:')) {
  const [host, port] = [source.slice(4, source.lastIndexOf(':')), Number(source.slice(source.lastIndexOf(':') + 1))];
  let socket = null;
  const attempt = () => {
    socket = net.connect({ host, port });
    socket.setEncoding('latin1');
    socket.on('data', take);
    socket.on('error', () => setTimeout(attempt, 100));
    socket.on('end', finish);
  };
  finish = () => { if (socket) socket.destroy(); exit(); };
  attempt();
} else if (source.startsWith('udp:')) {
  const socket = dgram.createSocket({ type: 'udp4', reuseAddr: true });
  socket.on('message', (message) => take(message.toString('latin1')));
  socket.bind(Number(source.slice(4)), () => process.stderr.write('listening\n'));
  finish = () => { socket.close(); exit(); };
} else {
  const stream = fs.createReadStream(source, { encoding: 'latin1' });
  stream.on('data', take);
  stream.on('error', (error) => { process.stderr.write(error.message + '\n'); process.exit(1); });
}
