// Speech bridge: answers the panels' "zelto.tts.*" postMessage protocol with the native
// speech commands. A top-level panel posting to its parent reaches its own window.
(function() {
'use strict';
var w = window;
if (w.__ZELTO_DESKTOP_BRIDGE_INSTALLED__) return;
w.__ZELTO_DESKTOP_BRIDGE_INSTALLED__ = true;
w.__ZELTO_DESKTOP__ = true;

var PLATFORM_DOMAIN = '@ZELTO_PLATFORM_DOMAIN@';
var MAX_TEXT = 400;
var DEFAULT_LANG = 'fa-IR';
var TYPE_PREFIX = 'zelto.tts.';

var nativeTtsProbed = false;
var nativeTtsAvailable = false;

// Looked up on every call: the framework's page interface may arrive after us.
function invoke(cmd, args) {
  try {
    var shell = w.__SHELL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== 'function') return null;
    return shell.core.invoke(cmd, args);
  } catch (e) {
    return null;
  }
}

// Answers of speak and stop are not looked at, but a rejection must not surface.
function invokeQuietly(cmd, args) {
  var p = invoke(cmd, args);
  try {
    if (p && typeof p.then === 'function') p.then(null, function() {});
  } catch (e) {
  }
}

function isTrustedOrigin(origin) {
  try {
    if (origin === w.location.origin) return true;
  } catch (e) {
  }
  var host;
  try {
    host = new URL(origin).hostname;
  } catch (e) {
    return false;
  }
  var suffix = '.' + PLATFORM_DOMAIN;
  return (
      host === PLATFORM_DOMAIN ||
      (host.length > suffix.length && host.slice(-suffix.length) === suffix) ||
      host === 'localhost' || host === '127.0.0.1');
}

// At most one tts_available per document; a probe while the first one waits sees false.
function probeNativeTts() {
  if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
  nativeTtsProbed = true;
  var p = invoke('tts_available', {});
  if (!p || typeof p.then !== 'function') {
    nativeTtsAvailable = false;
    return Promise.resolve(false);
  }
  return new Promise(function(resolve) {
    function unavailable() {
      nativeTtsAvailable = false;
      resolve(false);
    }
    try {
      p.then(function(answer) {
        nativeTtsAvailable = !!answer;
        resolve(nativeTtsAvailable);
      }, unavailable);
    } catch (e) {
      unavailable();
    }
  });
}

function speechText(text) {
  if (typeof text !== 'string') return '';
  return text.slice(0, MAX_TEXT).trim();
}

function speechRate(rate) { return typeof rate === 'number' && rate > 0 && rate <= 2 ? rate : 1.0; }

function speak(data) {
  var text = speechText(data.text);
  if (!text) return;
  var lang = typeof data.lang === 'string' ? data.lang : DEFAULT_LANG;
  var rate = speechRate(data.rate);
  probeNativeTts().then(function(available) {
    if (available) invokeQuietly('tts_speak', {text: text, lang: lang, rate: rate});
  });
}

function pong(ev) {
  probeNativeTts().then(function(available) {
    if (!available) return;
    try {
      var target = ev.source || w;
      target.postMessage({type: 'zelto.tts.pong'}, ev.origin === 'null' ? '*' : ev.origin);
    } catch (e) {
    }
  });
}

function onMessage(ev) {
  try {
    var data = ev && ev.data;
    if (!data || typeof data.type !== 'string') return;
    if (data.type.slice(0, TYPE_PREFIX.length) !== TYPE_PREFIX) return;
    if (!isTrustedOrigin(ev.origin)) return;
    if (data.type === 'zelto.tts.speak') {
      speak(data);
    } else if (data.type === 'zelto.tts.stop') {
      if (nativeTtsAvailable) invokeQuietly('tts_stop', {});
    } else if (data.type === 'zelto.tts.ping') {
      pong(ev);
    }
  } catch (e) {
  }
}

w.addEventListener('message', onMessage);
})();
