// The script of every quilmora page: sends the game's commands as "native:" navigations (one
// per task: a web view delivers only the last of several navigations made in one task), defines
// the functions the game calls in a page, and runs the few controls of each page.
(function () {
  'use strict';

  var queue = [];
  var sending = false;

  function sendNext() {
    var command = queue.shift();
    if (!command) {
      sending = false;
      return;
    }
    window.location.href = 'native:' + encodeURIComponent(JSON.stringify({ command: [command] }));
    setTimeout(sendNext, 80);
  }

  // Queues one command {method, params}; each goes out in a task of its own.
  function send(command) {
    queue.push(command);
    if (!sending) {
      sending = true;
      setTimeout(sendNext, 0);
    }
  }
  window.qmSend = send;

  function all(selector, root) {
    return Array.prototype.slice.call((root || document).querySelectorAll(selector));
  }

  function showAll(selector, on) {
    all(selector).forEach(function (el) { el.hidden = !on; });
  }

  // --- Functions the game calls ---------------------------------------------------------------

  window.onDidFinishLoading = function () {
    document.documentElement.classList.add('in-game');
    if (document.body.classList.contains('chart-detail')) send({ method: 'isSNSIncentiveEnabled', params: {} });
    if (document.body.classList.contains('other-top') || document.body.classList.contains('game-config')) {
      send({ method: 'getNewBadge', params: {} });
    }
  };

  window.setSNSIncentiveEnabled = function (on) { showAll('[data-sns-incentive]', on === true); };
  window.setADIncentiveEnabled = function (on) { showAll('[data-ad-incentive]', on === true); };

  window.setNewBadge = function (badges) {
    badges = badges || {};
    showAll('[data-badge="news"]', !!badges.notification_news_flg);
    showAll('[data-badge="present"]', !!badges.notification_present_flg);
  };

  // The achievement list: {id: {status: "lock" | "hidden" | "unlock", value, max, reword}}.
  window.setAchievement = function (list) {
    var box = document.getElementById('achievements');
    if (!box || !list || typeof list !== 'object') return;
    var medals = document.getElementById('medals');
    medals.textContent = '';
    var ids = Object.keys(list).sort();
    var unlocked = 0;
    ids.forEach(function (id) {
      var a = list[id] || {};
      var medal = document.createElement('span');
      medal.className = 'medal ' + (a.status === 'unlock' ? 'unlock' : a.status === 'hidden' ? 'hidden' : 'lock');
      medal.title = id;
      if (a.status === 'unlock') unlocked++;
      else if (a.max > 0 && a.status !== 'hidden') {
        var bar = document.createElement('i');
        bar.style.width = Math.min(100, Math.round(100 * (a.value || 0) / a.max)) + '%';
        medal.appendChild(bar);
      }
      medals.appendChild(medal);
    });
    document.getElementById('ach-count').textContent = String(unlocked);
    document.getElementById('ach-total').textContent = String(ids.length);
    document.getElementById('ach-bar').style.width = (ids.length ? Math.round(100 * unlocked / ids.length) : 0) + '%';
    box.hidden = false;
  };

  // --- Controls ------------------------------------------------------------------------------

  document.addEventListener('click', function (event) {
    var el = event.target.closest('[data-native]');
    if (!el) return;
    event.preventDefault();
    try {
      send(JSON.parse(el.getAttribute('data-native')));
    } catch (e) { /* a malformed command is not sent */ }
  });

  // A picture that does not load leaves the generated cover behind it.
  document.addEventListener('error', function (event) {
    if (event.target.tagName === 'IMG') event.target.remove();
  }, true);

  function post(address, fields) {
    var body = new URLSearchParams(fields);
    return fetch(address, { method: 'POST', body: body, credentials: 'same-origin' }).then(function (r) {
      return r.json().then(function (json) { json.httpOk = r.ok; return json; });
    });
  }

  function setupFavourite() {
    all('[data-favourite]').forEach(function (button) {
      button.addEventListener('click', function () {
        var on = button.getAttribute('aria-pressed') !== 'true';
        button.disabled = true;
        post(button.getAttribute('data-favourite'), { on: on ? '1' : '0' }).then(function (reply) {
          if (reply.ok) {
            button.setAttribute('aria-pressed', reply.favourite ? 'true' : 'false');
            button.classList.toggle('on', reply.favourite);
          }
        }).catch(function () {}).then(function () { button.disabled = false; });
      });
    });
  }

  function setupVideoSearch() {
    var form = document.querySelector('[data-video-search]');
    if (!form) return;
    form.addEventListener('submit', function (event) {
      event.preventDefault();
      var word = form.querySelector('input').value.trim();
      // The game keeps the word, so the edit tab opens on it again.
      send({ method: 'setSearchWord', params: { searchWord: word } });
      var address = form.getAttribute('data-video-search') + (word ? '/' + encodeURIComponent(word) : '');
      setTimeout(function () { window.location.href = address; }, 160);
    });
  }

  function setupComment() {
    var text = document.getElementById('comment');
    if (!text) return;
    var count = document.getElementById('count');
    function update() { count.textContent = String(text.value.length); }
    text.addEventListener('input', function () { text.classList.remove('bad'); update(); });
    update();
    document.querySelector('[data-upload-comment]').addEventListener('click', function () {
      send({ method: 'uploadVazade', params: { comment: text.value } });
    });
  }

  function setupProfile() {
    var form = document.getElementById('profile');
    if (!form) return;
    var first = document.querySelector('[data-first-start]') !== null;
    form.addEventListener('submit', function (event) {
      event.preventDefault();
      var name = form.querySelector('input').value.trim();
      var error = document.getElementById('name-error');
      var saved = document.getElementById('saved');
      saved.hidden = true;
      error.hidden = name.length > 0 && name.length <= 12;
      if (!error.hidden) return;
      post(form.getAttribute('data-save'), { name: name }).then(function (reply) {
        if (!reply.ok) {
          error.hidden = false;
          return;
        }
        send({ method: 'setUserName', params: { name: reply.name } });
        // The first start goes on to the timing calibration.
        if (first) send({ method: 'openCalibration', params: { category: 0 } });
        else saved.hidden = false;
      }).catch(function () { error.hidden = false; });
    });
  }

  function commandValue(kind, value) {
    return kind === 'bool' ? value === 1 : value;
  }

  function setupSettings() {
    all('.segmented[data-command]').forEach(function (group) {
      all('button', group).forEach(function (button) {
        button.addEventListener('click', function () {
          if (button.classList.contains('on')) return;
          all('button', group).forEach(function (b) {
            b.classList.toggle('on', b === button);
            b.setAttribute('aria-pressed', b === button ? 'true' : 'false');
          });
          var params = {};
          params[group.getAttribute('data-key')] = commandValue(group.getAttribute('data-kind'),
            parseInt(button.getAttribute('data-value'), 10));
          send({ method: group.getAttribute('data-command'), params: params });
        });
      });
    });
    all('.stepper[data-command]').forEach(function (stepper) {
      var output = stepper.querySelector('output');
      var scale = document.querySelector('.speed-scale i');
      var min = parseInt(stepper.getAttribute('data-min'), 10);
      var max = parseInt(stepper.getAttribute('data-max'), 10);
      all('[data-step]', stepper).forEach(function (button) {
        button.addEventListener('click', function () {
          var value = parseInt(output.getAttribute('data-value'), 10) + parseInt(button.getAttribute('data-step'), 10);
          if (value < min || value > max) return;
          output.setAttribute('data-value', String(value));
          output.textContent = String(value);
          if (scale) scale.style.width = Math.round(100 * value / max) + '%';
          var params = {};
          params[stepper.getAttribute('data-key')] = value;
          send({ method: stepper.getAttribute('data-command'), params: params });
        });
      });
    });
  }

  // House ads report each creative on show once, as the network counts an impression.
  function reportOwnAds() {
    all('[data-own-ad]').forEach(function (el) {
      try {
        send(JSON.parse(el.getAttribute('data-own-ad')));
      } catch (e) { /* a malformed command is not sent */ }
    });
  }

  document.addEventListener('DOMContentLoaded', function () {
    reportOwnAds();
    setupFavourite();
    setupVideoSearch();
    setupComment();
    setupProfile();
    setupSettings();
  });
})();
