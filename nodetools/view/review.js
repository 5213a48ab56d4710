// nodetools view: the review page: both versions of a map in one frame, top
// and side view, what changed marked (ReviewScene), the list of the changes
// (ReviewList) and the key (ReviewLegend); OLD, NEW or both shown. The
// changes and findings come from the page's core, which holds both maps:
// `diff --json`'s object, its nodes and links first, drawn as soon as
// found, its findings once both maps are checked. Plain JavaScript, no
// network, works from file://.
// Joins CoreClient (core_client.js), MapModel, MapPanes (panes.js), PaneInput and ReviewHook.
(function () {
  const data = JSON.parse(document.getElementById('map-data').textContent);
  const $ = (id) => document.getElementById(id);
  const colours = Object.assign({}, data.new.colours, data.review);
  document.title = data.title + ' · nodetools view';
  $('title').textContent = data.old.path + ' → ' + data.new.path;
  const state = { start: -1, routeTo: -1, route: null, highlighted: [], heightLow: -Infinity, heightHigh: Infinity };
  let changes = null, older = null, newer = null, found = false, changesDrawnMs = -1, findingsShownMs = -1;
  // Coordinates as the tools write them, from the core once loaded.
  let floatText = String;
  // Nothing is drawn before the core answers: the first frame shows the changes.
  const empty = MapModel.build({ slots: [], x: [], y: [], z: [], outBegin: [0], out: [] });
  let frame = { shown: 'both', state, model: empty, segOrder: new Int32Array(0), segRuns: [], nodeOrder: new Int32Array(0),
    nodeRuns: [], indexOf: () => -1 };
  let bounds = boundsOf([empty]);

  // The box of every placed node of the models, so that OLD, NEW and both share one frame.
  function boundsOf(models) {
    const b = { x: [Infinity, -Infinity], y: [Infinity, -Infinity], z: [Infinity, -Infinity] };
    for (const m of models) {
      for (let i = 0; i < m.count; i++) {
        if (!m.placed[i]) continue;
        b.x[0] = Math.min(b.x[0], m.wx[i]); b.x[1] = Math.max(b.x[1], m.wx[i]);
        b.y[0] = Math.min(b.y[0], m.wy[i]); b.y[1] = Math.max(b.y[1], m.wy[i]);
        b.z[0] = Math.min(b.z[0], m.wz[i]); b.z[1] = Math.max(b.z[1], m.wz[i]);
      }
    }
    for (const axis of ['x', 'y', 'z']) if (b[axis][0] > b[axis][1]) b[axis] = [-1, 1];
    return b;
  }

  const noMarks = { worstOn: new Uint8Array(0), none: [] };
  const scene = {
    get model() { return frame.model; }, get bounds() { return bounds; }, state, colours,
    markColours: [colours.error, colours.warning, colours.note],
    get segRuns() { return frame.segRuns; }, get segOrder() { return frame.segOrder; },
    get nodeRuns() { return frame.nodeRuns; }, get nodeOrder() { return frame.nodeOrder; },
    get worstOn() { if (noMarks.worstOn.length !== frame.model.count) noMarks.worstOn = new Uint8Array(frame.model.count).fill(3); return noMarks.worstOn; },
    tints: [], cells: [], markedLinks: [], suggestedLinks: [], drag: null, indexOf: (key) => frame.indexOf(key),
  };
  const drawn = MapPanes($('canvas'), $('side-canvas'), scene);

  function show(shown) {
    if (!changes) return;
    frame = Object.assign(ReviewScene.compose(shown, older, newer, changes, colours), { shown, state });
    state.highlighted = state.highlighted.filter((key) => frame.indexOf(key) >= 0);
    for (const input of document.querySelectorAll('input[name="shown"]')) input.checked = input.value === shown;
    drawn.requestDraw();
  }
  function choose(keys, text) {
    state.highlighted = keys.slice();
    const shownThere = drawn.showNodes(keys);
    $('status').textContent = shownThere ? text : text + ' — not in this version: show ' + (frame.shown === 'new' ? 'OLD or both' : 'NEW or both');
    drawn.requestDraw();
  }

  // The node under the pointer: its slot, the version it is drawn from, its place and its change.
  const CHANGE_NAMES = { added: 'added', removed: 'removed', moved: 'moved', bits: 'other bits', ghost: 'its place in the other version' };
  function showTooltip(pane, i, px, py) {
    const tooltip = $('tooltip'), m = frame.model;
    if (i < 0) { tooltip.hidden = true; return; }
    const version = frame.versions ? frame.versions[i] : 'NEW', change = frame.nodeKinds ? CHANGE_NAMES[frame.nodeKinds[i]] : null;
    const position = m.placed[i] ? [m.wx[i], m.wy[i], m.wz[i]].map(floatText).join(', ') : 'not a finite position';
    tooltip.textContent = 'slot ' + m.slots[i] + ' of ' + version + '\nposition ' + position + (change ? '\n' + change : '');
    tooltip.hidden = false;
    const rect = pane.canvas.getBoundingClientRect(), box = $('map').getBoundingClientRect();
    tooltip.style.left = Math.max(0, px + rect.left - box.left + 14) + 'px';
    tooltip.style.top = Math.max(0, py + rect.top - box.top + 14) + 'px';
  }
  PaneInput({
    panes: drawn, slotOf: (i) => frame.model.slots[i], dragsEdit: () => false, clicked: () => {}, editDragged: () => {},
    showTooltip, keys: { more: { Escape: () => { state.highlighted = []; drawn.requestDraw(); } } },
  });
  function setLayout(layout) {
    const before = drawn.panes.map(drawn.visible);
    $('map').dataset.layout = layout;
    drawn.resize();
    drawn.panes.forEach((pane, k) => { if (!before[k] && drawn.visible(pane)) drawn.fitPane(pane); });
  }
  $('layout').addEventListener('change', (event) => setLayout(event.target.value));
  for (const input of document.querySelectorAll('input[name="shown"]')) input.addEventListener('change', () => show(input.value));
  ReviewLegend($('review-key'), colours);
  $('changes').textContent = 'comparing…';

  // The core at once: the changes of the nodes and links found and drawn
  // first; then, in a task of their own, both maps checked and the
  // findings' changes listed.
  const drawnNow = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  CoreClient.loadPair(data.old, data.new).then((cores) => {
    floatText = (value) => cores.newer.floatText(value);
    changes = cores.newer.changesFrom(cores.older, data.options);
    older = MapModel.build(cores.older.graph());
    newer = MapModel.build(cores.newer.graph());
    bounds = boundsOf([older, newer]);
    setLayout($('layout').value);
    show('both');
    drawn.fit();
    $('summary').textContent = ReviewList($('changes'), changes, choose).summary;
    return drawnNow().then(() => { changesDrawnMs = performance.now(); }).then(nextTask).then(() => {
      cores.older.check();
      cores.newer.check();
      Object.assign(changes, cores.newer.findingChangesFrom(cores.older));
      $('summary').textContent = ReviewList($('changes'), changes, choose).summary;
      findingsShownMs = performance.now();
      found = true;
    });
  }).catch((error) => { $('status').textContent = 'the page\'s core did not start: ' + error; });

  window.nodeView = ReviewHook({ drawn, frame: () => frame, changes: () => changes, show, ready: () => found, changesDrawnMs: () => changesDrawnMs,
    findingsShownMs: () => findingsShownMs, $ });
})();
