// nodetools view: the map page: draws the node graph of the embedded file in
// a top view and a side view, lets one pan, zoom, inspect nodes, colour
// depths and heights, follow routes, visit the findings, and edit the map
// (saved as the file `nodetools edit --ops` writes). Plain JavaScript, no
// network, works from file://. This file joins the parts: CoreClient
// (core_client.js), MapState (map_state.js), MapColours, MapMarks, MapLegend,
// MapPanes (panes.js), NodeInfo, PaneInput, FindingSelection, Kinds and
// FindingsPanel (findings_panel.js), EditController, EditTools,
// ViewControls and TestHook.
(function () {
  const data = JSON.parse(document.getElementById('map-data').textContent);
  const $ = (id) => document.getElementById(id);
  document.title = data.title + ' · nodetools view';
  $('title').textContent = data.path;
  // The map is drawn from the page's data first, then the core is loaded.
  // A pack's page carries no node list: it loads its core first and draws
  // the map from the core's graph.
  if (data.nodes) start(() => CoreClient.load(data), null);
  else {
    CoreClient.load(data).then((core) => start(() => core, core))
      .catch((error) => { $('status').textContent = 'the page\'s core did not start: ' + error; });
  }

  // `loaded`: the core when it is loaded before the first frame.
  function start(loadCore, loaded) {
    let core = loaded;  // once loaded
    const colours = data.colours;
    const map = MapState(data), { doc, state, indexOf } = map;
    // The severities in the core's order, the most severe first.
    const severityRank = Object.fromEntries(data.severities.map((severity, rank) => [severity, rank]));
    const kinds = Kinds([]);
    const colouring = MapColours(map, colours);
    const marks = MapMarks(map, colours, severityRank, $('mark-legend'));
    let input = null, panel = null, edits = null;

    // ---- the panes, drawn from this scene
    const scene = {
      get model() { return doc.model; }, get bounds() { return map.bounds; }, state, colours, markColours: marks.markColours,
      get segRuns() { return colouring.segRuns; }, get segOrder() { return colouring.segOrder; },
      get nodeRuns() { return colouring.nodeRuns; }, get nodeOrder() { return colouring.nodeOrder; },
      get worstOn() { return marks.worstOn; }, get tints() { return marks.tints; }, get cells() { return marks.cells; },
      get markedLinks() { return marks.markedLinks; },
      get suggestedLinks() { return marks.suggestedLinks; }, get drag() { return input ? input.drag() : null; }, indexOf,
    };
    const drawn = MapPanes($('canvas'), $('side-canvas'), scene);
    const { panes, top, side, visible, axes, toScreen, requestDraw, fit, frameRecord } = drawn;

    // Coordinates as the tools write them, from the core; before it is
    // loaded the model holds the page data's numbers, written so already.
    const floatText = (value) => (core ? core.floatText(value) : Object.is(value, -0) ? '-0' : String(value));
    const info = NodeInfo(map, floatText);
    const legend = MapLegend(map, colours, floatText, info.units);
    function rebuild() {
      map.rebuild(core);
      marks.fitModel();
    }
    function recolour() {
      colouring.recolour();
      legend.show();
      requestDraw();
    }
    function remark() {
      marks.remark(panel.shown);
      requestDraw();
    }

    // ---- choosing nodes: depths from (or towards) one, a route to a second
    function chooseRoute(from, to) {
      state.start = from;
      state.routeTo = to;
      map.refreshSelection(core);
      recolour();
      info.describeChoice();
    }
    const choose = (slot) => chooseRoute(slot, -1);

    // ---- the findings: the panel, the one chosen, the list after each check
    const selection = FindingSelection({
      map, core: () => core, panel: () => panel, panes: drawn, info, remark, summary: data.summary,
    });
    const { highlight, showFindings, summaryText } = selection;
    panel = FindingsPanel({
      container: $('findings'), severities: $('severities'), kinds, markColours: marks.markColours, severityRank,
      findings: () => doc.findings,
      onSelect: selection.selectFinding,
      onFilter: remark,
      onApply: (finding) => edits.applyFinding(finding),
    });

    // ---- edits: the controller applies them through the core; after each
    // the map, the selection and the findings follow at once
    let lastRefresh = null;
    edits = EditController({
      core: () => core, state, setStatus: info.setStatus, requestDraw,
      // Each part timed, for inspect(): the check, the model and colours, the findings shown.
      refresh() {
        const t0 = performance.now();
        core.check();
        const t1 = performance.now();
        rebuild();
        recolour();
        const t2 = performance.now();
        showFindings();
        controls.showHeights();
        lastRefresh = { check: t1 - t0, model: t2 - t1, findings: performance.now() - t2 };
      },
      summaryText: () => summaryText(),
    });
    const tools = EditTools({
      map, panes: drawn, edits: () => edits, floatText,
      // The tools dragged from a node, as the command marked them in the page.
      dragTools: new Set(Array.from(document.querySelectorAll('input[name="tool"][data-drag]'), (input) => input.value)),
    });

    // ---- pointer and keys: a click chooses nodes or edits
    function clicked(pane, p, i, shift) {
      if (tools.clickEdit(pane, p, i)) return;
      const slot = i >= 0 ? doc.model.slots[i] : -1;
      if (shift && i >= 0 && state.start >= 0 && slot !== state.start) chooseRoute(state.start, slot);
      else {
        if (i < 0) highlight([], -1);
        choose(slot);
      }
      info.showTooltip(pane, i, p.x, p.y);
    }
    input = PaneInput({
      panes: drawn, slotOf: (i) => doc.model.slots[i], dragsEdit: tools.dragsEdit, clicked, editDragged: tools.editDragged,
      showTooltip: info.showTooltip,
      keys: {
        undo: () => edits.undo(), redo: () => edits.redo(),
        more: {
          Escape: () => { choose(-1); highlight([], -1); },
          e: () => edits.setEditing(!state.editing), E: () => edits.setEditing(!state.editing),
        },
      },
    });
    const controls = ViewControls({
      map, panes: drawn, recolour, refreshSelection: () => map.refreshSelection(core), describeChoice: info.describeChoice, floatText,
    });

    rebuild();
    $('findings').textContent = 'checking…';
    controls.setupHeights();
    edits.showEdits();
    edits.setEditing(false);
    $('side-label').textContent = 'side x-z';
    controls.setLayout('top');
    fit();
    choose(data.from !== null && indexOf(data.from) >= 0 ? data.from : -1);
    // Then, after the first frame, the core: the map from its graph, the
    // depths asked for, and its first check in a task of its own.
    const afterFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const checked = afterFrame().then(loadCore).then((loaded) => {
      core = loaded;
      kinds.set(core.kinds);
      rebuild();
      choose(state.start);
      return afterFrame();
    }).then(() => {
      core.check();
      showFindings();
    });
    checked.catch((error) => info.setStatus('the page\'s core did not start: ' + error));

    window.nodeView = TestHook({
      core: () => core, doc, state, marks, panes, top, side, visible, axes, toScreen, frameRecord, indexOf, panel, edits, checked,
      tooltip: info.tooltip, $, lastRefresh: () => lastRefresh,
    });
  }
})();
