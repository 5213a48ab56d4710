// nodetools view: the key of the colours (element #legend): the depth ramp
// from the chosen node with its count of unreachable nodes and the route,
// or the height ramp over the height window.
// Uses: a MapState (map_state.js), the colours, the page's text of a coordinate.
function MapLegend(map, colours, floatText, units) {
  const $ = (id) => document.getElementById(id);
  const ramp = colours.depth;
  function show() {
    const state = map.state, bounds = map.bounds;
    const legend = $('legend'), height = state.colourBy === 'height';
    legend.hidden = !height && state.start < 0;
    if (legend.hidden) return;
    const stops = [];
    for (let k = 0; k <= 16; k++) stops.push(ramp[Math.round((k * (ramp.length - 1)) / 16)]);
    $('legend-ramp').style.background = 'linear-gradient(to right, ' + stops.join(', ') + ')';
    $('legend-unreachable-swatch').style.background = colours.unreachable;
    const row = $('legend-unreachable').parentElement;
    row.hidden = height;
    if (height) {
      const low = Math.max(state.heightLow, bounds.z[0]), high = Math.min(state.heightHigh, bounds.z[1]);
      $('legend-title').textContent = 'height';
      $('legend-low').textContent = floatText(low);
      $('legend-deepest').textContent = floatText(high);
    } else {
      let unreachable = 0;
      for (let i = 0; i < map.doc.model.count; i++) if (state.depth[i] < 0) unreachable++;
      $('legend-title').textContent = (state.towards ? 'links to slot ' : 'depth from slot ') + state.start;
      $('legend-low').textContent = '0';
      $('legend-deepest').textContent = String(state.deepest);
      $('legend-unreachable').textContent = unreachable + (state.towards ? ' cannot reach it' : ' unreachable');
    }
    const route = $('legend-route');
    route.hidden = !state.route;
    if (state.route) route.textContent = 'route to ' + state.routeTo + ': ' + state.route.links + ' links, ' + units(state.route.length);
  }
  return { show };
}
