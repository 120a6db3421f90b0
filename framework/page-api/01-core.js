// window.__SHELL__ and its core module. Runs at document start in the top frame, right after
// the internal script that holds the invoke key; takes that script's senders and hides them.
(function () {
  "use strict";
  var ipc = window.__SHELL_IPC__;
  try {
    delete window.__SHELL_IPC__;
  } catch (e) {}
  var parse = JSON.parse, stringify = JSON.stringify, fromCharCode = String.fromCharCode;
  var toBase64 = window.btoa, PromiseRef = Promise;

  function bytesOf(args) {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return null;
  }

  function base64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return toBase64(parts.join(""));
  }

  function readValue(text) {
    if (text === "") return null;
    try {
      return parse(text);
    } catch (e) {
      return text;
    }
  }

  // Fallback carrier, only when the fetch itself failed: never on an HTTP status.
  function viaMessage(cmd, bytes, json) {
    var sent = bytes ? ipc.post(cmd, undefined, base64(bytes)) : ipc.post(cmd, json, undefined);
    return sent.then(function (text) {
      var reply = readValue(text);
      if (reply && reply.ok === true) return reply.value;
      throw reply && "value" in reply ? reply.value : reply;
    });
  }

  function invoke(cmd, args, options) {
    if (args === undefined) args = {};
    void options;
    if (!ipc) return PromiseRef.reject("command channel unavailable");
    var bytes = bytesOf(args);
    var json = bytes ? undefined : stringify(args);
    var body = bytes ? bytes : json;
    var type = bytes ? "application/octet-stream" : "application/json";
    return new PromiseRef(function (resolve, reject) {
      ipc.send(cmd, body, type).then(
        function (response) {
          return response.text().then(function (text) {
            var value = readValue(text);
            if (response.ok) resolve(value);
            else reject(value);
          });
        },
        function () {
          viaMessage(cmd, bytes, json).then(resolve, reject);
        }
      ).catch(reject);
    });
  }

  var api = {core: {invoke: invoke}};
  Object.defineProperty(window, "__SHELL__", {value: api, configurable: false, writable: false, enumerable: false});
})();
