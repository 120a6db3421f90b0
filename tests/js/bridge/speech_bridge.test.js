'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {APP_HOST, PLATFORM_DOMAIN, openPage, settle, sourceWindow} = require('./page.js');

const PANEL_ORIGIN = `https://${APP_HOST}`;
const speak = (fields) => ({type: 'zelto.tts.speak', ...fields});
const PING = {
  type: 'zelto.tts.ping'
};
const STOP = {
  type: 'zelto.tts.stop'
};

// The tts_speak argument objects a page sent after its probe answered.
async function spoken(message) {
  const page = openPage();
  page.post(message);
  await settle();
  return page.calls.filter(([cmd]) => cmd === 'tts_speak').map(([, args]) => args);
}

test('install sets the globals once and listens for messages', () => {
  const page = openPage();
  assert.equal(page.win.__ZELTO_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(page.win.__ZELTO_DESKTOP__, true);
  assert.equal(page.listeners.length, 1);
  page.load();
  assert.equal(page.listeners.length, 1, 'a second copy in the same document installs nothing');
});

test('a padded word is spoken after exactly one availability probe', async () => {
  const page = openPage();
  page.post(speak({text: '  word  '}));
  await settle();
  assert.deepEqual(page.calls, [
    ['tts_available', {}],
    ['tts_speak', {text: 'word', lang: 'fa-IR', rate: 1}],
  ]);
  page.post(speak({text: 'again'}));
  page.post(PING);
  await settle();
  assert.deepEqual(
      page.calls.map(([cmd]) => cmd),
      ['tts_available', 'tts_speak', 'tts_speak'],
  );
});

test('text is cut to 400 UTF-16 units, then trimmed', async () => {
  const cases = [
    ['a'.repeat(500), 'a'.repeat(400)],
    [' '.repeat(3) + 'b'.repeat(397) + 'c'.repeat(100), 'b'.repeat(397)],
    ['d'.repeat(399) + ' tail', 'd'.repeat(399)],
    ['\u{1F600}'.repeat(250), '\u{1F600}'.repeat(200)],
    ['x'.repeat(399) + '\u{1F600}', 'x'.repeat(399) + '\uD83D'],
    ['\u2028\t word \uFEFF\u00A0\n', 'word'],
    ['کلمه', 'کلمه'],
  ];
  for (const [text, expected] of cases) {
    const [args] = await spoken(speak({text}));
    assert.equal(args.text, expected, `text of ${text.length} units`);
  }
});

test('blank or missing text invokes nothing, not even the probe', async () => {
  for (const text of ['', '   \n\t ', ' '.repeat(450) + 'late', undefined, 42, ['word']]) {
    const page = openPage();
    page.post(speak({text}));
    await settle();
    assert.deepEqual(page.calls, [], JSON.stringify(text));
  }
});

test('language defaults to fa-IR unless a string is given', async () => {
  const cases = [
    [undefined, 'fa-IR'],
    ['', ''],
    ['en-US', 'en-US'],
    [7, 'fa-IR'],
    [null, 'fa-IR'],
  ];
  for (const [lang, expected] of cases) {
    const [args] = await spoken(speak({text: 'hi', lang}));
    assert.equal(args.lang, expected, `lang ${JSON.stringify(lang)}`);
  }
});

test('rate passes only when a number in (0, 2]', async () => {
  const cases = [
    [2, 2],
    [0.5, 0.5],
    [1.7, 1.7],
    [0, 1],
    [-1, 1],
    [2.5, 1],
    ['1.5', 1],
    [NaN, 1],
    [Infinity, 1],
    [undefined, 1],
  ];
  for (const [rate, expected] of cases) {
    const [args] = await spoken(speak({text: 'hi', rate}));
    assert.equal(args.rate, expected, `rate ${String(rate)}`);
  }
});

test('origin trust: own origin, platform domain, localhost and 127.0.0.1', async () => {
  const cases = [
    [PANEL_ORIGIN, true],
    ['null', false],
    ['https://other.example', false],
    [`https://${PLATFORM_DOMAIN}`, true],
    [`http://deep.sub.${PLATFORM_DOMAIN}:8080`, true],
    [`https://${PLATFORM_DOMAIN}.attacker.example`, false],
    [`https://evil${PLATFORM_DOMAIN}`, false],
    ['http://localhost:3000', true],
    ['ws://localhost', true],
    ['https://127.0.0.1:8443', true],
    ['http://127.0.0.2', false],
    ['not a url', false],
    ['', false],
  ];
  for (const [origin, trusted] of cases) {
    const page = openPage();
    page.post(speak({text: 'hi'}), origin);
    await settle();
    assert.equal(page.calls.length > 0, trusted, `origin ${JSON.stringify(origin)}`);
  }
});

test('a page on an opaque origin trusts its own null origin', async () => {
  const page = openPage({href: 'data:text/html,panel'});
  const source = sourceWindow();
  page.post(PING, 'null', source);
  await settle();
  assert.deepEqual(source.received, [{data: {type: 'zelto.tts.pong'}, targetOrigin: '*'}]);
});

test('messages without the speech prefix or a string type are left to the page', async () => {
  const page = openPage();
  for (const data
           of [null, 0, 'zelto.tts.speak', {type: 5}, {type: 'zelto.ttsx'},
               {type: 'other.speak', text: 'hi'}, {type: 'zelto.tts.pong'},
               {type: 'zelto.tts.other'}]) {
    page.post(data);
  }
  await settle();
  assert.deepEqual(page.calls, []);
  assert.deepEqual(page.posted, []);
});

test('ping answers pong to the sender when speech is available', async () => {
  const page = openPage();
  const source = sourceWindow();
  page.post(PING, PANEL_ORIGIN, source);
  await settle();
  assert.deepEqual(source.received, [
    {data: {type: 'zelto.tts.pong'}, targetOrigin: PANEL_ORIGIN},
  ]);
  page.post(PING);
  await settle();
  assert.deepEqual(page.posted, [
    {to: 'self', data: {type: 'zelto.tts.pong'}, targetOrigin: PANEL_ORIGIN},
  ]);
  assert.equal(page.calls.length, 1);
});

test('when speech is unavailable nothing answers, now or later in the document', async () => {
  const unavailable = [
    ['answer false', {shell: () => Promise.resolve(false)}],
    [
      'answer rejected', {shell: () => Promise.reject(new Error('Command tts_available not found'))}
    ],
    ['no framework API', {shell: null}],
    [
      'invoke throws', {
        shell: () => {
          throw new Error('boom');
        }
      }
    ],
    ['invoke returns no promise', {shell: () => true}],
  ];
  for (const [name, options] of unavailable) {
    const page = openPage(options);
    page.post(PING);
    await settle();
    page.setShell(() => Promise.resolve(true));
    page.post(PING);
    page.post(speak({text: 'hi'}));
    page.post(STOP);
    await settle();
    assert.deepEqual(page.posted, [], name);
    assert.ok(page.calls.length <= 1, name);
    assert.ok(page.calls.every(([cmd]) => cmd === 'tts_available'), name);
  }
});

test('a new document probes again', async () => {
  const first = openPage({shell: () => Promise.resolve(false)});
  first.post(PING);
  await settle();
  const next = openPage();
  next.post(PING);
  await settle();
  assert.equal(next.posted.length, 1);
});

test('messages handled while the probe waits are dropped, not queued', async () => {
  let answer;
  const page = openPage({
    shell: () => new Promise((resolve) => {
      answer = resolve;
    })
  });
  page.post(PING);
  page.post(speak({text: 'dropped'}));
  page.post(STOP);
  await settle();
  answer(true);
  await settle();
  assert.deepEqual(page.calls.map(([cmd]) => cmd), ['tts_available']);
  assert.equal(page.posted.length, 1, 'the ping that started the probe is answered');
});

test('stop needs a remembered true answer and never probes', async () => {
  const page = openPage();
  page.post(STOP);
  await settle();
  assert.deepEqual(page.calls, []);
  page.post(PING);
  await settle();
  page.post(STOP);
  await settle();
  assert.deepEqual(page.calls, [['tts_available', {}], ['tts_stop', {}]]);
});

test('the framework\'s invoke is looked up afresh on every call', async () => {
  const page = openPage({shell: null});
  page.setShell(() => Promise.resolve(true));
  page.post(speak({text: 'late API'}));
  await settle();
  assert.deepEqual(page.calls.map(([cmd]) => cmd), ['tts_available', 'tts_speak']);
});

test('failures of speak and stop never reach the page', async () => {
  const rejections = [];
  const onRejection = (reason) => rejections.push(reason);
  process.on('unhandledRejection', onRejection);
  try {
    const page = openPage({
      shell: (cmd) =>
          (cmd === 'tts_available' ? Promise.resolve(true) : Promise.reject(new Error('no'))),
    });
    page.post(speak({text: 'hi'}));
    await settle();
    page.post(STOP);
    await settle();
    await settle();
    assert.deepEqual(page.calls.map(([cmd]) => cmd), ['tts_available', 'tts_speak', 'tts_stop']);
    assert.deepEqual(rejections, []);
  } finally {
    process.off('unhandledRejection', onRejection);
  }
});
