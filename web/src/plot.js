// The Draw page. dervalaPlot(container, engine) gives what the page calls: show(texts),
// the expressions to plot (the input, then its derivative when there is one), and
// clear(). The values are to come from engine.prepareSweep, the ticks and the fit from
// the same code as the window's plot; until then the page says what it would draw.
'use strict';

function dervalaPlot(container, engine) {
  const note = document.createElement('p');
  note.id = 'plot-note';
  const list = document.createElement('ul');
  list.id = 'plot-expressions';
  container.replaceChildren(note, list);

  function clear() {
    note.textContent = 'Nothing to draw yet: type an expression and press Draw.';
    list.replaceChildren();
  }

  function show(texts) {
    note.textContent =
      'This page does not draw yet: plotting comes in a later version. It would draw:';
    list.replaceChildren(
      ...texts.map((text, k) => {
        const item = document.createElement('li');
        item.textContent = (k === 0 ? 'f(x) = ' : 'f\u2032(x) = ') + text;
        return item;
      }),
    );
  }

  clear();
  return { show, clear, engine };
}
