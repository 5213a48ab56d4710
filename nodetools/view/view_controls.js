// nodetools view: the controls of what the panes show: the layout (top,
// side, both), the side view's axis, colouring by depth or height,
// "reaches here", and the window of heights shown.
// Uses: a MapState (map_state.js), MapPanes (panes.js); from the page:
// recolour, describeChoice, refreshSelection and the text of a coordinate.
function ViewControls({ map, panes: drawn, recolour, refreshSelection, describeChoice, floatText }) {
  const $ = (id) => document.getElementById(id);
  const { panes, side, visible, resize, fitPane } = drawn;
  const state = map.state;

  // A pane that comes into sight is fitted; one that stays keeps its view.
  function setLayout(layout) {
    const before = panes.map(visible);
    $('map').dataset.layout = layout;
    $('side-axis-label').hidden = layout === 'top';
    resize();
    panes.forEach((pane, k) => { if (!before[k] && visible(pane)) fitPane(pane); });
  }
  $('layout').addEventListener('change', (event) => setLayout(event.target.value));
  $('side-axis').addEventListener('change', (event) => {
    side.axis = event.target.value;
    const name = side.axis[0] + '-' + side.axis[1];
    $('side-canvas').setAttribute('aria-label', 'Side view (' + name + ') of the node graph');
    $('side-label').textContent = 'side ' + name;
    fitPane(side);
  });
  $('colour-by').addEventListener('change', (event) => { state.colourBy = event.target.value; recolour(); });
  $('towards').addEventListener('change', (event) => {
    state.towards = event.target.checked;
    refreshSelection();
    recolour();
    describeChoice();
  });

  // ---- the height window
  function setupHeights() {
    const low = $('height-low'), high = $('height-high');
    const apply = () => {
      const lo = Number(low.value), hi = Number(high.value);
      state.heightLow = low.value === '' || !Number.isFinite(lo) ? -Infinity : lo;
      state.heightHigh = high.value === '' || !Number.isFinite(hi) ? Infinity : hi;
      recolour();
    };
    // "all": no window at all, whatever heights later edits give.
    const reset = () => { state.heightLow = -Infinity; state.heightHigh = Infinity; showHeights(); recolour(); };
    low.addEventListener('input', apply);
    high.addEventListener('input', apply);
    $('height-all').addEventListener('click', reset);
    showHeights();
  }
  // The box is shown once the map has heights to choose among; an end not
  // set by hand shows the map's own, as edited.
  function showHeights() {
    const bounds = map.bounds;
    $('heights').hidden = !(bounds.z[0] < bounds.z[1]);
    if (state.heightLow === -Infinity) $('height-low').value = floatText(bounds.z[0]);
    if (state.heightHigh === Infinity) $('height-high').value = floatText(bounds.z[1]);
  }

  return { setLayout, setupHeights, showHeights };
}
