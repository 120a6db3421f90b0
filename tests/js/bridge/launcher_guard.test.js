'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {APP_HOST, MemoryStorage, openPage, throwingStorage} = require('./page.js');

const ORIGIN = `https://${APP_HOST}`;
const START = `${ORIGIN}/app/ambrel?standalone=1&sv=1.0.0.2`;
const BOUNCE_KEY = 'zelto.scope.bounce';

// A page somewhere else on the panel's origin, so install redirects nothing by itself.
const scopeTarget = openPage({href: `${ORIGIN}/app/ambrel`}).win.__qzScopeTarget;

test('install sets the guard globals once', () => {
  const page = openPage({panelUrl: START, href: `${ORIGIN}/`});
  assert.equal(page.win.__QZ_SCOPE_GUARD__, true);
  assert.equal(typeof page.win.__qzScopeTarget, 'function');
  assert.equal(page.replaced.length, 1);
  page.load();
  assert.equal(page.replaced.length, 1, 'a second copy in the same document does not run');
});

test('scopeTarget sends launcher entry pages of the panel origin back to the start', () => {
  const back = START;
  const cases = [
    // [current address, referrer, result]
    [`${ORIGIN}/`, '', back],
    [ORIGIN, '', back],
    [`${ORIGIN}/index.html`, '', back],
    [`${ORIGIN}/index.htm`, '', back],
    [`${ORIGIN}/home`, '', back],
    [`${ORIGIN}/home#top`, '', back],
    [`${ORIGIN}/?lang=fa`, '', back],
    [`${ORIGIN}/home/`, '', ''],
    [`${ORIGIN}/app/ambrel`, '', ''],
    [`${ORIGIN}/app/ambrel/x`, '', ''],
    [`${ORIGIN}/app/ambrel/x`, `${ORIGIN}/`, ''],
    [`${ORIGIN}/app/ambrelx`, '', ''],
    [`${ORIGIN}/app/ambrelx`, `${ORIGIN}/index.html`, back],
    [`${ORIGIN}/app/other`, `${ORIGIN}/index.html`, back],
    [`${ORIGIN}/app/other`, `${ORIGIN}/app/other2`, ''],
    [`${ORIGIN}/app/other`, 'https://elsewhere.example/', ''],
    [`${ORIGIN}/app/other`, `http://${APP_HOST}/`, ''],
    [`${ORIGIN}/app/other`, 'not a url', ''],
    [`${ORIGIN}/?next=/app/x`, '', ''],
    [`${ORIGIN}/?ticket=abc`, '', ''],
    [`${ORIGIN}/index.html?login`, '', ''],
    [`${ORIGIN}/home?a=1&zelto_sso=`, '', ''],
    [`${ORIGIN}/?auth=1`, '', ''],
    [`${ORIGIN}/index.htm?share=x`, '', ''],
    [`${ORIGIN}/home?signin`, '', ''],
    [`${ORIGIN}/?redirect=`, '', ''],
    [`${ORIGIN}/?nexts=1&authx=2`, '', back],
    [`${ORIGIN}/app/other?redirect=1`, `${ORIGIN}/`, ''],
    [`https://elsewhere.example/`, '', ''],
    [`http://${APP_HOST}/`, '', ''],
    [`${ORIGIN}:8443/`, '', ''],
    ['nonsense', '', ''],
  ];
  for (const [here, ref, expected] of cases) {
    assert.equal(scopeTarget(START, here, ref), expected, `${here} from ${JSON.stringify(ref)}`);
  }
});

test('scopeTarget leaves every page alone for unguarded start addresses', () => {
  const starts = [
    `${ORIGIN}/app/browser`,
    `${ORIGIN}/app/browser/tab?x=1`,
    `${ORIGIN}/app/`,
    `${ORIGIN}/app`,
    `${ORIGIN}/panel/ambrel`,
    `${ORIGIN}/`,
    'not a url',
    '',
  ];
  for (const start of starts) {
    for (const here of [`${ORIGIN}/`, `${ORIGIN}/index.html`, `${ORIGIN}/app/other`]) {
      assert.equal(scopeTarget(start, here, `${ORIGIN}/`), '', `${start} at ${here}`);
    }
  }
});

test('scopeTarget answers the start address in its written form', () => {
  const typed = `HTTPS://${APP_HOST.toUpperCase()}/app/ambrel?sv=1`;
  assert.equal(scopeTarget(typed, `${ORIGIN}/`, ''), `${ORIGIN}/app/ambrel?sv=1`);
  assert.equal(scopeTarget(`${ORIGIN}/app/sub/deep`, `${ORIGIN}/app/sub`, ''), '');
});

// One document of the main window at `href`, sharing the window's session storage.
function visit(href, storage, clock, referrer = '') {
  return openPage({href, referrer, panelUrl: START, storage, clock}).replaced;
}

test('four redirects within 15 s: three happen', () => {
  const storage = new MemoryStorage();
  const clock = {now: 1_700_000_000_000};
  const stored = [];
  for (let i = 0; i < 4; i++) {
    const replaced = visit(`${ORIGIN}/`, storage, clock);
    assert.deepEqual(replaced, i < 3 ? [START] : [], `redirect ${i + 1}`);
    stored.push(JSON.parse(storage.getItem(BOUNCE_KEY)).n);
    clock.now += 4000;
  }
  assert.deepEqual(stored, [1, 2, 3, 3]);
  assert.equal(storage.getItem(BOUNCE_KEY), `{"n":3,"t":${1_700_000_000_000 + 8000}}`);
});

test('15 s after the last redirect the count starts again', () => {
  const storage = new MemoryStorage();
  const clock = {now: 1_700_000_000_000};
  for (let i = 0; i < 3; i++) visit(`${ORIGIN}/home`, storage, clock);
  clock.now += 14_999;
  assert.deepEqual(visit(`${ORIGIN}/home`, storage, clock), []);
  clock.now += 1;
  assert.deepEqual(visit(`${ORIGIN}/home`, storage, clock), [START]);
  assert.equal(storage.getItem(BOUNCE_KEY), `{"n":1,"t":${clock.now}}`);
});

test('stored records that do not count leave the count at 0', () => {
  const now = 1_700_000_000_000;
  const cases = [
    [`{"n":3,"t":${now + 60_000}}`, []],  // from the future: recent
    [`{"n":2.9,"t":${now}}`, [START]],    // truncated to 2
    [`{"n":"3","t":${now}}`, [START]],
    [`{"n":3,"t":"${now}"}`, [START]],
    [`{"n":3}`, [START]],
    ['null', [START]],
    ['[]', [START]],
    ['7', [START]],
  ];
  for (const [record, expected] of cases) {
    const storage = new MemoryStorage({[BOUNCE_KEY]: record});
    assert.deepEqual(visit(`${ORIGIN}/`, storage, {now}), expected, record);
  }
});

test('storage that throws carries the count in qzb, up to 2', () => {
  const first = visit(`${ORIGIN}/`, throwingStorage, {now: 0});
  assert.deepEqual(first, [`${START}&qzb=1`]);
  const second = visit(first[0].replace('/app/ambrel', '/index.html'), throwingStorage, {now: 0});
  assert.deepEqual(second, [`${START}&qzb=2`]);
  assert.deepEqual(visit(`${ORIGIN}/index.html?standalone=1&qzb=2`, throwingStorage, {now: 0}), []);
});

test('the qzb count is read from the first ?qzb= or &qzb= of the address', () => {
  const start = `${ORIGIN}/app/ambrel?qzb=9&x=1&qzb=8`;
  const cases = [
    [`${ORIGIN}/?qzb=1`, `${ORIGIN}/app/ambrel?qzb=2&x=1`],
    [`${ORIGIN}/?aqzb=5&qzb=0`, `${ORIGIN}/app/ambrel?qzb=1&x=1`],
    [`${ORIGIN}/?qzb=`, `${ORIGIN}/app/ambrel?qzb=1&x=1`],
    [`${ORIGIN}/?qzb=1x`, `${ORIGIN}/app/ambrel?qzb=2&x=1`],
    [`${ORIGIN}/#&qzb=1`, `${ORIGIN}/app/ambrel?qzb=2&x=1`],
    [`${ORIGIN}/?qzb=02`, null],
  ];
  for (const [here, expected] of cases) {
    const page = openPage({href: here, panelUrl: start, storage: throwingStorage});
    assert.deepEqual(page.replaced, expected ? [expected] : [], here);
  }
});

test('a stored record that is not JSON takes the fallback', () => {
  const storage = new MemoryStorage({[BOUNCE_KEY]: '{n:1'});
  assert.deepEqual(visit(`${ORIGIN}/`, storage, {now: 0}), [`${START}&qzb=1`]);
  assert.equal(storage.getItem(BOUNCE_KEY), '{n:1', 'the fallback stores nothing');
});

test('a failing store takes the fallback; a failing replace is swallowed', () => {
  const readOnly = new MemoryStorage();
  readOnly.setItem = () => {
    throw new Error('quota');
  };
  assert.deepEqual(visit(`${ORIGIN}/`, readOnly, {now: 0}), [`${START}&qzb=1`]);

  const page = openPage({href: `${ORIGIN}/app/ambrel`, panelUrl: START});
  let attempts = 0;
  page.win.location = {
    href: `${ORIGIN}/`,
    origin: ORIGIN,
    replace() {
      attempts++;
      throw new Error('navigation blocked');
    }
  };
  page.win.__QZ_SCOPE_GUARD__ = false;
  assert.doesNotThrow(() => page.load());
  assert.equal(attempts, 1, 'no second attempt through the fallback');
});

test('the guard stays still in a sub-frame or without a panel address', () => {
  const cases = [
    {topFrame: false, panelUrl: START},
    {panelUrl: ''},
    {panelUrl: 42},
    {},
  ];
  for (const options of cases) {
    const page = openPage({href: `${ORIGIN}/`, ...options});
    assert.deepEqual(page.replaced, [], JSON.stringify(options));
    assert.equal(typeof page.win.__qzScopeTarget, 'function');
  }
});

test('the referrer counts when the page was reached from a launcher entry', () => {
  assert.deepEqual(
      visit(`${ORIGIN}/app/other`, new MemoryStorage(), {now: 0}, `${ORIGIN}/home`), [START]);
  const page = openPage({href: `${ORIGIN}/app/other`, panelUrl: START});
  Object.defineProperty(page.win.document, 'referrer', {get() { throw new Error('denied'); }});
  page.win.__QZ_SCOPE_GUARD__ = false;
  assert.doesNotThrow(() => page.load());
  assert.deepEqual(page.replaced, []);
});
