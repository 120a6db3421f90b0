// A fake page for the embedded bridge script: window, location, document, session storage
// and the framework's invoke, each recording what the script did with it.
'use strict';

const {execFileSync} = require('node:child_process');
const vm = require('node:vm');

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run these tests through ctest`);
  return value;
}

const SCRIPT = execFileSync(required('ZELTO_BRIDGE_SCRIPT_PRINTER'), {encoding: 'utf8'});
const PLATFORM_DOMAIN = required('ZELTO_PLATFORM_DOMAIN');
const APP_HOST = required('ZELTO_APP_HOST');
const compiled = new vm.Script(SCRIPT, {filename: 'desktop_bridge_script.js'});

// Values made inside the page's realm compare equal to plain test values after this.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

class MemoryStorage {
  constructor(entries = {}) { this.map = new Map(Object.entries(entries)); }
  getItem(key) { return this.map.has(key) ? this.map.get(key) : null; }
  setItem(key, value) { this.map.set(key, String(value)); }
}

const throwingStorage = {
  getItem() { throw new Error('storage disabled'); },
  setItem() { throw new Error('storage disabled'); },
};

// options: href, referrer, panelUrl, topFrame (default true), storage, clock ({now}),
// shell: function (cmd, args) => answer, or null for a page without the framework's API.
function openPage(options = {}) {
  const href = options.href ?? `https://${APP_HOST}/app/ambrel`;
  const calls = [];
  const posted = [];
  const replaced = [];
  const listeners = [];
  const clock = options.clock ?? {now: 1_700_000_000_000};
  let origin = 'null';
  try {
    origin = new URL(href).origin;
  } catch {
  }
  const win = {
    location: {
      href,
      origin,
      replace(url) { replaced.push(String(url)); },
    },
    document: {referrer: options.referrer ?? ''},
    sessionStorage: options.storage ?? new MemoryStorage(),
    addEventListener(type, fn) {
      if (type === 'message') listeners.push(fn);
    },
    postMessage(data, targetOrigin) { posted.push({to: 'self', data: plain(data), targetOrigin}); },
    URL,
    Date: {now: () => clock.now},
  };
  if (options.panelUrl !== undefined) win.__QZ_PANEL_URL = options.panelUrl;
  if (options.shell !== null) setShell(win, calls, options.shell ?? (() => Promise.resolve(true)));
  win.window = win;
  win.top = options.topFrame === false ? {} : win;
  const context = vm.createContext(win);
  const page = {
    win,
    calls,
    posted,
    replaced,
    listeners,
    clock,
    load() { compiled.runInContext(context); },
    // Delivers a message event as WebKit would, with data built in the page's realm.
    post(data, eventOrigin = origin, source) {
      const event = {data, origin: eventOrigin, source};
      for (const fn of listeners) fn(event);
    },
    setShell(answer) { setShell(win, calls, answer); },
  };
  page.load();
  return page;
}

function setShell(win, calls, answer) {
  win.__SHELL__ = {
    core: {
      invoke(cmd, args) {
        calls.push([cmd, plain(args)]);
        return answer(cmd, args);
      },
    },
  };
}

// A window that sent a message; the bridge answers a ping there.
function sourceWindow() {
  const received = [];
  return {
    received,
    postMessage(data, targetOrigin) { received.push({data: plain(data), targetOrigin}); },
  };
}

// Lets the page's promise callbacks run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

module.exports = {
  APP_HOST,
  PLATFORM_DOMAIN,
  SCRIPT,
  MemoryStorage,
  throwingStorage,
  openPage,
  settle,
  sourceWindow,
};
