// Launcher guard: a window that lands on the platform's launcher entry page of its own
// panel host goes back to the panel's start address, a few times in quick succession at most.
(function() {
'use strict';
var w = window;
if (w.__QZ_SCOPE_GUARD__) return;
w.__QZ_SCOPE_GUARD__ = true;

var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'zelto_sso', 'signin', 'login', 'ticket'];
var LAUNCHER_ENTRY_PATHS = ['', '/', '/index.html', '/index.htm', '/home'];
var EXCLUDED_PANEL = '/app/browser';
var BOUNCE_KEY = 'zelto.scope.bounce';
var BOUNCE_WINDOW_MS = 15000;
var BOUNCE_LIMIT = 3;
var FALLBACK_KEY = 'qzb';
var FALLBACK_LIMIT = 2;

function parseUrl(text) {
  try {
    return new URL(text);
  } catch (e) {
    return null;
  }
}

// Opaque origins ("null") are never the same as anything.
function sameOrigin(a, b) { return a.origin !== 'null' && a.origin === b.origin; }

function isLauncherEntry(path) { return LAUNCHER_ENTRY_PATHS.indexOf(path) !== -1; }

// "/app/" plus the first segment, or "" when the path is no panel path.
function panelPath(path) {
  var m = /^\/app\/([^\/]+)/.exec(path);
  return m ? '/app/' + m[1] : '';
}

function scopeTarget(startStr, hereStr, refStr) {
  try {
    var start = parseUrl(startStr);
    var here = parseUrl(hereStr);
    if (!start || !here || !sameOrigin(start, here)) return '';
    var own = panelPath(start.pathname);
    if (!own || own === EXCLUDED_PANEL) return '';
    var path = here.pathname;
    if (path === own || path.slice(0, own.length + 1) === own + '/') return '';
    for (var i = 0; i < KEEP_PARAMS.length; i++) {
      if (here.searchParams.has(KEEP_PARAMS[i])) return '';
    }
    if (isLauncherEntry(path)) return start.href;
    if (refStr) {
      var ref = parseUrl(refStr);
      if (ref && sameOrigin(ref, start) && isLauncherEntry(ref.pathname)) return start.href;
    }
  } catch (e) {
  }
  return '';
}

function fallbackCount(here) {
  var m = /[?&]qzb=(\d*)/.exec(here);
  return m && m[1] ? parseInt(m[1], 10) | 0 : 0;
}

// Session storage unusable: the count travels in the address instead.
function bounceByAddress(here, target) {
  var count = fallbackCount(here);
  if (count >= FALLBACK_LIMIT) return;
  var url = new URL(target);
  url.searchParams.set(FALLBACK_KEY, String(count + 1));
  w.location.replace(url.href);
}

function bounce(here, target) {
  var replacing = false;
  try {
    var store = w.sessionStorage;
    var now = Date.now();
    var count = 0;
    var stored = store.getItem(BOUNCE_KEY);
    if (stored !== null && stored !== undefined) {
      var rec = JSON.parse(stored);
      if (rec && typeof rec === 'object' && typeof rec.t === 'number' &&
          now - rec.t < BOUNCE_WINDOW_MS && typeof rec.n === 'number') {
        count = rec.n | 0;
      }
    }
    if (count >= BOUNCE_LIMIT) return;
    store.setItem(BOUNCE_KEY, JSON.stringify({n: count + 1, t: now}));
    replacing = true;
    w.location.replace(target);
  } catch (e) {
    if (!replacing) bounceByAddress(here, target);
  }
}

function guard() {
  try {
    if (w.top !== w) return;
    var start = w.__QZ_PANEL_URL;
    if (typeof start !== 'string' || !start) return;
    var here = String(w.location.href);
    var referrer = '';
    try {
      referrer = String(w.document.referrer || '');
    } catch (e) {
      referrer = '';
    }
    var target = scopeTarget(start, here, referrer);
    if (target) bounce(here, target);
  } catch (e) {
  }
}

w.__qzScopeTarget = scopeTarget;
guard();
})();
