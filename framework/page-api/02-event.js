// __SHELL__.event: page listeners by handler id; native emits arrive through _deliver.
(function () {
  "use strict";
  var api = window.__SHELL__;
  if (!api) return;
  var invoke = api.core.invoke;
  var handlers = new Map();
  var nextId = 1;

  function unlisten(event, id) {
    handlers.delete(id);
    return invoke("plugin:event|unlisten", {event: event, eventId: id});
  }

  function listen(event, handler) {
    var id = nextId++;
    handlers.set(id, {event: event, handler: handler});
    return invoke("plugin:event|listen", {event: event, handler: id}).then(function () {
      return function () {
        return unlisten(event, id);
      };
    }, function (error) {
      handlers.delete(id);
      throw error;
    });
  }

  function deliver(event, payload) {
    handlers.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({event: event, id: id, payload: payload});
      } catch (e) {
        setTimeout(function () { throw e; });
      }
    });
  }

  api.event = {
    listen: listen,
    unlisten: unlisten,
    emit: function (event, payload) {
      return invoke("plugin:event|emit", {event: event, payload: payload});
    },
    emit_to: function (target, event, payload) {
      return invoke("plugin:event|emit_to", {target: target, event: event, payload: payload});
    },
    _deliver: deliver
  };
})();
