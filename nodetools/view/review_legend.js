// nodetools view: the review page's key (element #review-key): every
// colour the frame uses, with the width and dash of its lines or the size
// of its squares, named.
// Uses: ReviewScene's styles, the page data's review colours.
function ReviewLegend(container, colours) {
  const LINES = [['added', 'link added'], ['removed', 'link removed'], ['twoWay', 'link two-way now'],
    ['oneWay', 'link one-way now'], ['moved', 'a moved node\'s other place'], ['unchanged', 'link unchanged']];
  const SQUARES = [['added', 'node added'], ['removed', 'node removed'], ['moved', 'node moved'], ['bits', 'node with other bits'],
    ['unchanged', 'node unchanged']];
  container.textContent = '';
  const row = (swatch, label) => {
    const line = document.createElement('div'), place = document.createElement('span'), name = document.createElement('span');
    line.className = 'key-row';
    place.className = 'key-swatch';
    place.appendChild(swatch);
    name.textContent = label;
    line.append(place, name);
    container.appendChild(line);
  };
  for (const [kind, label] of LINES) {
    const style = ReviewScene.segmentStyle(kind, colours), canvas = document.createElement('canvas');
    canvas.width = 28; canvas.height = 8; canvas.className = 'key-line';
    const ctx = canvas.getContext('2d');
    ctx.strokeStyle = style.colour; ctx.lineWidth = style.width; ctx.setLineDash(style.dash || []);
    ctx.beginPath(); ctx.moveTo(0, 4); ctx.lineTo(28, 4); ctx.stroke();
    row(canvas, label);
  }
  for (const [kind, label] of SQUARES) {
    const style = ReviewScene.nodeStyle(kind, colours), square = document.createElement('span'), size = 6 + style.grow;
    square.className = 'key-square';
    Object.assign(square.style, { width: size + 'px', height: size + 'px', background: style.colour });
    row(square, label);
  }
  const ring = document.createElement('span');
  ring.className = 'key-ring';
  ring.style.borderColor = colours.highlight;
  row(ring, 'chosen in the list');
}
