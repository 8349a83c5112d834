// The game's player page: an HTML5 media element driven by the game's JavaScript calls
// (player.playVideo(), pauseVideo(), seekTo(s, true), mute(), unMute(), setVolume(n), stopVideo(),
// destroy()) and reporting to the game through native: addresses: "status(position,loaded,sampled)",
// "cued()", "youtubePlay()", "buffering()", "play()", "pause()", "end()" and "error(code)".
//
// A web view delivers only the last of several navigations started in one JavaScript task, so the
// reports wait in a queue and each leaves in a task of its own. A status report is made when it
// leaves, so it always carries the newest position; "sampled" is the wall-clock time (epoch
// seconds) at which that position was read.
(function () {
  'use strict';

  var config = window.QM_PLAYER || { error: 2 };
  // The game's clock follows the reported position and holds still when a report is late, so the
  // page reports about once per 60 Hz frame while it plays.
  var STATUS_INTERVAL_MS = 16;
  // Reports while the media loads or stands, for the loading view's percentage.
  var IDLE_INTERVAL_MS = 100;
  // The player reports ready at the latest this long after the media could play, loaded or not.
  var READY_WAIT_MS = 4000;

  var ERROR_PLAYBACK = 5;

  var queue = [];
  var statusWanted = false;
  var pumping = false;
  var destroyed = false;
  var ready = false;
  var stopping = false;
  var media = null;

  function now() {
    return (performance.timeOrigin + performance.now()) / 1000;
  }

  function loadedFraction() {
    if (!media || !(media.duration > 0)) return 0;
    var end = 0;
    for (var i = 0; i < media.buffered.length; i++) end = Math.max(end, media.buffered.end(i));
    if (end >= media.duration - 0.05) return 1;
    return Math.max(0, Math.min(1, end / media.duration));
  }

  function statusCall() {
    var position = media ? media.currentTime || 0 : 0;
    return 'status(' + position.toFixed(3) + ',' + loadedFraction().toFixed(4) + ',' + now().toFixed(3) + ')';
  }

  function pump() {
    pumping = false;
    if (destroyed) return;
    var call = null;
    if (queue.length) {
      call = queue.shift();
    } else if (statusWanted) {
      statusWanted = false;
      call = statusCall();
    }
    if (call === null) return;
    if (call === 'status') call = statusCall();
    window.location.href = 'native:' + call;
    if (queue.length || statusWanted) schedule();
  }

  function schedule() {
    if (pumping) return;
    pumping = true;
    setTimeout(pump, 0);
  }

  // A state report, in order after the reports before it; 'status' stands for a status report
  // made when its turn comes.
  function report(call) {
    if (destroyed) return;
    queue.push(call);
    schedule();
  }

  function reportStatus() {
    if (destroyed) return;
    statusWanted = true;
    schedule();
  }

  function showNotice(text, detail) {
    var notice = document.getElementById('notice');
    notice.textContent = text;
    if (detail) {
      var small = document.createElement('small');
      small.textContent = detail;
      notice.appendChild(small);
    }
    notice.style.display = 'block';
  }

  function fail(code) {
    if (destroyed) return;
    showNotice('This song cannot be played.', 'error ' + code);
    report('error(' + code + ')');
  }

  // The state the page last reported, and whether the game's last call awaits a confirmation.
  var reported = null;
  var confirm = false;

  // Playback counts as stalled when the position has not moved for this long.
  var STALL_MS = 300;
  var lastPosition = -1;
  var lastMoveAt = -1e9;
  var startedAt = -1e9;

  // Notes when the position moves forward by a step of playback (a seek's jump does not count).
  function samplePosition() {
    var p = media.currentTime;
    var step = p - lastPosition;
    if (!media.paused && !media.seeking && step > 0 && step < 1) lastMoveAt = performance.now();
    lastPosition = p;
  }

  // The element's state as the game names it; null while a start or seek has not shown yet
  // whether it plays. Its ready state is no guide: some engines keep it below "future data" while
  // playing after a seek, so playing is a position that moves.
  function currentState() {
    if (media.ended) return 'end';
    if (media.paused) return 'pause';
    var t = performance.now();
    if (!media.seeking && t - lastMoveAt < STALL_MS) return 'play';
    if (t - startedAt < STALL_MS) return null;
    return 'buffering';
  }

  // Reports the element's state when it changed, or when a call of the game asked for one. The
  // element's own events are only the occasions to look: they differ between engines (a play
  // after a pause may fire "waiting" and never "playing"), the state read from it does not.
  function updateState() {
    if (!ready || destroyed || stopping) return;
    samplePosition();
    var state = currentState();
    if (state === null || (state === reported && !confirm)) return;
    confirm = false;
    reported = state;
    if (state === 'end') report('status');
    report(state + '()');
  }

  // The answers to the game's calls.
  var player = {
    playVideo: function () {
      if (destroyed || !media) return;
      stopping = false;
      confirm = true;
      startedAt = performance.now();
      if (media.ended) media.currentTime = 0;
      var started = media.play();
      if (started && started.catch) {
        started.catch(function () { updateState(); });
      }
      setTimeout(updateState, 0);
    },
    pauseVideo: function () {
      if (!media) return;
      confirm = true;
      media.pause();
      setTimeout(updateState, 0);
    },
    seekTo: function (seconds) {
      if (!media) return;
      var s = Number(seconds);
      if (!isFinite(s)) return;
      var end = media.duration > 0 ? media.duration : s;
      confirm = !media.paused;
      startedAt = performance.now();
      lastMoveAt = -1e9;
      media.currentTime = Math.max(0, Math.min(s, end));
      reportStatus();
    },
    mute: function () {
      if (media) media.muted = true;
    },
    unMute: function () {
      if (media) media.muted = false;
    },
    setVolume: function (n) {
      var v = Number(n);
      if (media && isFinite(v)) media.volume = Math.max(0, Math.min(100, v)) / 100;
    },
    stopVideo: function () {
      if (!media) return;
      // A stop is not reported: the player goes back to the start and waits.
      stopping = true;
      reported = null;
      media.pause();
      media.currentTime = 0;
    },
    destroy: function () {
      destroyed = true;
      queue = [];
      if (media) {
        media.pause();
        media.removeAttribute('src');
        media.load();
      }
    },
    getCurrentTime: function () {
      return media ? media.currentTime : 0;
    }
  };
  window.player = player;

  function becomeReady() {
    if (ready || destroyed) return;
    ready = true;
    reported = 'cued';
    // The loaded share reaches the game before the first state: a fully loaded song starts at
    // once, a partly loaded one goes through the game's buffering steps.
    report('status');
    report('cued()');
    report('youtubePlay()');
  }

  function watchMedia() {
    var waitTimer = null;
    var onReadyChance = function () {
      if (ready) return;
      if (media.readyState >= 3 && loadedFraction() >= 1) becomeReady();
      else reportStatus();
    };
    media.addEventListener('canplay', function () {
      if (!waitTimer) waitTimer = setTimeout(becomeReady, READY_WAIT_MS);
      onReadyChance();
    });
    media.addEventListener('canplaythrough', onReadyChance);
    media.addEventListener('progress', onReadyChance);
    ['playing', 'waiting', 'pause', 'play', 'seeking', 'seeked', 'ended', 'stalled'].forEach(function (name) {
      media.addEventListener(name, updateState);
    });
    media.addEventListener('seeked', reportStatus);
    media.addEventListener('error', function () { fail(ERROR_PLAYBACK); });
    setInterval(function () {
      if (!ready || destroyed) return;
      updateState();
      if (!media.paused) reportStatus();
    }, STATUS_INTERVAL_MS);
    setInterval(function () {
      if (destroyed) return;
      if (!ready || media.paused) reportStatus();
    }, IDLE_INTERVAL_MS);
  }

  // The background of a song without pictures: slow light over a dark sky, rings that breathe,
  // and a row of bars that move only while the music plays.
  function drawScene() {
    var canvas = document.getElementById('scene');
    var context = canvas.getContext('2d');
    var seed = 0;
    for (var i = 0; i < (config.id || '').length; i++) seed = (seed * 31 + config.id.charCodeAt(i)) % 360;
    var hue = 230 + (seed % 60);
    var lights = [];
    for (var k = 0; k < 7; k++) {
      lights.push({ x: ((seed * (k + 3)) % 97) / 97, y: ((seed * (k + 7)) % 89) / 89, r: 0.18 + (k % 3) * 0.07,
                    speed: 0.05 + k * 0.013, hue: hue + k * 17 });
    }
    // Half the pixels at half the frame rate: the picture is soft anyway, and the page must leave
    // the processor to the game drawn over it.
    var SCALE = 0.5, FRAME_MS = 33;
    var lastDraw = -1e9;
    function frame(ms) {
      if (destroyed) return;
      requestAnimationFrame(frame);
      if (ms - lastDraw < FRAME_MS) return;
      lastDraw = ms;
      var w = Math.ceil(canvas.clientWidth * SCALE), h = Math.ceil(canvas.clientHeight * SCALE);
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
      var t = ms / 1000;
      var music = media && !media.paused ? media.currentTime : (media ? media.currentTime : 0);
      var sky = context.createLinearGradient(0, 0, 0, h);
      sky.addColorStop(0, 'hsl(' + hue + ', 55%, 9%)');
      sky.addColorStop(0.6, 'hsl(' + (hue + 25) + ', 50%, 14%)');
      sky.addColorStop(1, 'hsl(' + (hue + 50) + ', 60%, 18%)');
      context.fillStyle = sky;
      context.fillRect(0, 0, w, h);
      context.globalCompositeOperation = 'lighter';
      lights.forEach(function (l, n) {
        var x = (l.x + 0.12 * Math.sin(t * l.speed * 2 + n)) * w;
        var y = (l.y + 0.1 * Math.cos(t * l.speed * 1.7 + n * 2)) * h;
        var r = l.r * Math.max(w, h);
        var glow = context.createRadialGradient(x, y, 0, x, y, r);
        glow.addColorStop(0, 'hsla(' + l.hue + ', 80%, 60%, 0.16)');
        glow.addColorStop(1, 'hsla(' + l.hue + ', 80%, 60%, 0)');
        context.fillStyle = glow;
        context.fillRect(x - r, y - r, 2 * r, 2 * r);
      });
      var cx = w / 2, cy = h * 0.42;
      for (var ring = 0; ring < 4; ring++) {
        var phase = (music * 0.5 + ring / 4) % 1;
        context.strokeStyle = 'hsla(' + (hue + 60) + ', 90%, 75%, ' + (0.22 * (1 - phase)).toFixed(3) + ')';
        context.lineWidth = 1;
        context.beginPath();
        context.arc(cx, cy, (0.08 + phase * 0.5) * Math.min(w, h), 0, Math.PI * 2);
        context.stroke();
      }
      var bars = 24, barW = w / bars;
      for (var b = 0; b < bars; b++) {
        var level = 0.5 + 0.5 * Math.sin(music * (2.1 + (b % 5) * 0.37) + b * 1.3) *
                    Math.sin(music * (0.9 + (b % 3) * 0.21) + b);
        var bh = (0.03 + 0.09 * Math.abs(level)) * h;
        context.fillStyle = 'hsla(' + (hue + 40 + b * 3) + ', 85%, 65%, 0.20)';
        context.fillRect(b * barW + barW * 0.2, h - bh, barW * 0.6, bh);
      }
      context.globalCompositeOperation = 'source-over';
    }
    requestAnimationFrame(frame);
  }

  function start() {
    drawScene();
    if (config.error) {
      // The page itself works: it shows why and reports the error once the game listens.
      setTimeout(function () { fail(config.error); }, 0);
      return;
    }
    media = document.createElement(config.kind === 'video' ? 'video' : 'audio');
    media.id = 'media';
    media.className = config.kind === 'video' ? 'video' : 'audio';
    media.preload = 'auto';
    media.setAttribute('playsinline', '');
    media.src = config.src;
    document.body.insertBefore(media, document.getElementById('notice'));
    watchMedia();
  }

  start();
})();
