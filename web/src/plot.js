// The Draw page's plot: the window's modern drawing on a canvas. dervalaPlot(container,
// engine) gives show(texts), the expressions to plot (the input, then its derivative), and
// clear(). The engine's plot view (page_plot.cpp) lays out everything drawn; this file only
// paints it and turns pointer, fingers and keys into zooms, moves, the trace and tangents.
'use strict';

function dervalaPlot(container, engine) {
  // The window's colours: f green, its derivative red, the tangents' four, the marks grey.
  const kCurveColors = ['rgb(0,192,0)', 'rgb(255,0,0)'];
  const kTangentColors = ['rgb(128,0,160)', 'rgb(230,120,0)', 'rgb(0,140,140)', 'rgb(140,90,40)'];
  const kGridColor = 'rgb(224,224,224)';
  const kMarkColor = 'rgb(64,64,64)';
  const kLabelFont = '12px system-ui, sans-serif';
  // The marks' names are this much smaller than the labels, as in the window.
  const kMarkFont = '10.2px system-ui, sans-serif';
  const kMarkDiameter = 6;
  const kAsymptoteDash = 4;
  const kLabelHalo = 2;
  // One notch of a wheel, "+" and "-" zoom by this factor (the window's kZoomStep).
  const kZoomStep = 1.25;
  const kWheelNotch = 100;
  // A press held this long without moving more than kSlop pixels asks for a tangent.
  const kLongPress = 550;
  const kSlop = 6;
  const kFarTraceStep = 10;
  const kMarksKey = 'dervala.markPoints';

  const make = (tag, properties = {}) => Object.assign(document.createElement(tag), properties);
  const note = make('p', { id: 'plot-note' });
  const tools = make('div', { className: 'plot-tools' });
  const marksBox = make('input', { type: 'checkbox', id: 'plot-marks' });
  const marksLabel = make('label', { htmlFor: 'plot-marks', textContent: ' Mark points' });
  marksLabel.prepend(marksBox);
  const zoomIn = make('button', { type: 'button', textContent: '+', title: 'Zoom in (+)' });
  zoomIn.setAttribute('aria-label', 'Zoom in');
  const zoomOut = make('button', { type: 'button', textContent: '\u2212', title: 'Zoom out (-)' });
  zoomOut.setAttribute('aria-label', 'Zoom out');
  const reset = make('button', { type: 'button', textContent: 'Reset range', title: 'Home' });
  tools.append(marksLabel, zoomIn, zoomOut, reset);
  const readout = make('output', { id: 'plot-readout' });
  readout.setAttribute('aria-live', 'polite');
  const area = make('div', { id: 'plot-area' });
  const canvas = make('canvas', { id: 'plot-canvas', tabIndex: 0 });
  canvas.setAttribute('role', 'img');
  const overlay = make('canvas', { id: 'plot-overlay' });
  overlay.setAttribute('aria-hidden', 'true');
  area.append(canvas, overlay);
  const legend = make('ul', { id: 'plot-legend' });
  const keys = make('p', {
    id: 'plot-keys',
    textContent:
      'Wheel or pinch to zoom, drag to move, hold for a tangent. Keys: + and - zoom, the ' +
      'arrows move, Home resets the range, T traces (the arrows then step it), Enter adds ' +
      'the tangent there.',
  });
  container.replaceChildren(note, tools, readout, area, legend, keys);

  const view = engine.createPlotView();
  let texts = [];
  let size = { width: 0, height: 0, ratio: 1 };
  let drawn = null;
  let pending = 0;
  let lastDrawMs = 0;
  let message = '';
  let keyTrace = null; // the pixel the keyboard's trace is at

  function load(key, fallback) {
    try {
      const text = localStorage.getItem(key);
      return text === null ? fallback : JSON.parse(text);
    } catch (error) {
      return fallback;
    }
  }
  marksBox.checked = load(kMarksKey, true) !== false;
  view.setMarks(marksBox.checked);

  function advances(font) {
    const context = canvas.getContext('2d');
    context.font = font;
    const widths = [];
    for (let code = 32; code < 127; ++code) {
      widths.push(context.measureText(String.fromCharCode(code)).width);
    }
    const box = context.measureText('0');
    const ascent = Math.ceil(box.fontBoundingBoxAscent);
    return { widths, ascent, height: ascent + Math.ceil(box.fontBoundingBoxDescent) };
  }
  const labelFont = advances(kLabelFont);
  const markFont = advances(kMarkFont);
  view.setFonts(
    labelFont.widths,
    labelFont.height,
    labelFont.ascent,
    markFont.widths,
    markFont.height,
    markFont.ascent,
  );

  // The area's size in CSS pixels, which are the plot's columns; the canvas holds as many
  // device pixels as the screen has there.
  function fit() {
    const width = Math.max(0, Math.floor(area.clientWidth));
    const height = Math.max(0, Math.floor(area.clientHeight));
    const ratio = window.devicePixelRatio || 1;
    if (width === size.width && height === size.height && ratio === size.ratio) {
      return false;
    }
    size = { width, height, ratio };
    for (const target of [canvas, overlay]) {
      target.width = Math.round(width * ratio);
      target.height = Math.round(height * ratio);
      target.style.width = `${width}px`;
      target.style.height = `${height}px`;
    }
    view.setSize(width, height);
    return true;
  }

  function context2d(target) {
    const context = target.getContext('2d');
    context.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    return context;
  }

  function paintLabel(context, label, halo) {
    if (halo) {
      context.lineWidth = 2 * kLabelHalo;
      context.lineJoin = 'round';
      context.strokeStyle = '#fff';
      context.strokeText(label.text, label.left, label.top + markFont.ascent);
      context.fillText(label.text, label.left, label.top + markFont.ascent);
      return;
    }
    context.fillStyle = 'rgba(255,255,255,0.863)';
    context.beginPath();
    context.roundRect(label.left - 2, label.top, label.width + 4, label.height, 2);
    context.fill();
    context.fillStyle = '#000';
    context.fillText(label.text, label.left, label.top + labelFont.ascent);
  }

  // Grid, labels on a light ground, the curves over them, the tangents, the marks and their
  // names on a halo: the window's order.
  function paint() {
    const started = performance.now();
    fit();
    if (size.width === 0 || size.height === 0) {
      return;
    }
    const context = context2d(canvas);
    const { width, height } = size;
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    drawn = view.render();
    const { grid } = drawn;
    context.fillStyle = kGridColor;
    for (const column of grid.columns) {
      context.fillRect(column, 0, 1, height);
    }
    for (const row of grid.rows) {
      context.fillRect(0, row, width, 1);
    }
    context.fillStyle = '#000';
    if (grid.axisColumn >= 0) {
      context.fillRect(grid.axisColumn, 0, 1, height);
    }
    if (grid.axisRow >= 0) {
      context.fillRect(0, grid.axisRow, width, 1);
    }
    context.font = kLabelFont;
    context.textBaseline = 'alphabetic';
    for (const label of drawn.labels) {
      paintLabel(context, label, false);
    }
    // Each column's runs, antialiased at their ends by the canvas itself; a rectangle each
    // is far quicker to fill than one path of them all.
    drawn.curves.forEach((runs, k) => {
      context.fillStyle = kCurveColors[Math.min(k, kCurveColors.length - 1)];
      for (let r = 0; r < runs.length; r += 3) {
        context.fillRect(runs[r], runs[r + 1], 1, runs[r + 2] - runs[r + 1]);
      }
    });
    context.lineWidth = 1.5;
    context.lineCap = 'round';
    drawn.tangents.forEach((tangent, k) => {
      if (tangent.fromX === undefined) {
        return;
      }
      context.strokeStyle = kTangentColors[k % kTangentColors.length];
      context.beginPath();
      context.moveTo(tangent.fromX, tangent.fromY);
      context.lineTo(tangent.toX, tangent.toY);
      context.stroke();
    });
    const shapes = drawn.marks.shapes;
    context.fillStyle = kMarkColor;
    for (let s = 0; s < shapes.length; s += 3) {
      if (shapes[s] === 2) {
        for (let top = 0; top < height; top += 2 * kAsymptoteDash) {
          context.fillRect(shapes[s + 1], top, 1, kAsymptoteDash);
        }
      }
    }
    context.beginPath();
    for (let s = 0; s < shapes.length; s += 3) {
      if (shapes[s] === 0) {
        context.moveTo(shapes[s + 1] + kMarkDiameter / 2, shapes[s + 2]);
        context.arc(shapes[s + 1], shapes[s + 2], kMarkDiameter / 2, 0, 2 * Math.PI);
      }
    }
    context.fill();
    context.strokeStyle = kMarkColor;
    context.lineWidth = 1.5;
    for (let s = 0; s < shapes.length; s += 3) {
      if (shapes[s] === 1) {
        context.beginPath();
        context.arc(shapes[s + 1], shapes[s + 2], (kMarkDiameter + 1 - 1.5) / 2, 0, 2 * Math.PI);
        context.fillStyle = '#fff';
        context.fill();
        context.stroke();
      }
    }
    context.font = kMarkFont;
    context.fillStyle = kMarkColor;
    for (const label of drawn.marks.labels) {
      paintLabel(context, label, true);
    }
    showLegend();
    lastDrawMs = performance.now() - started;
  }

  function showLegend() {
    const entries = texts.map((text, k) => ({
      color: kCurveColors[Math.min(k, kCurveColors.length - 1)],
      text: texts.length <= 2 ? (k === 0 ? 'f(x) = ' : 'f\u2032(x) = ') + text : text,
    }));
    drawn.tangents.forEach((tangent, k) =>
      entries.push({ color: kTangentColors[k % kTangentColors.length], text: tangent.caption }),
    );
    if (drawn.clipped.length > 0) {
      const names = drawn.clipped.map((k) =>
        k === 0 ? 'f(x)' : k === 1 && texts.length === 2 ? 'f\u2032(x)' : texts[k],
      );
      const joined =
        names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
      entries.push({
        text: `${joined} ${names.length === 1 ? 'is' : 'are'} clipped at the window's edge`,
      });
    }
    if (drawn.marks.note) {
      entries.push({ text: drawn.marks.note });
    }
    legend.replaceChildren(
      ...entries.map((entry) => {
        const item = make('li');
        if (entry.color) {
          const swatch = make('span', { className: 'swatch' });
          swatch.style.background = entry.color;
          item.append(swatch);
        } else {
          item.className = 'plot-legend-note';
        }
        item.append(entry.text);
        return item;
      }),
    );
    canvas.setAttribute('aria-label', `Plot: ${entries.map((entry) => entry.text).join('; ')}`);
  }

  function redraw() {
    if (!pending && texts.length > 0) {
      pending = requestAnimationFrame(() => {
        pending = 0;
        paint();
        showTrace(lastPointer);
      });
    }
  }

  function drawNow() {
    if (pending) {
      cancelAnimationFrame(pending);
      pending = 0;
    }
    paint();
  }

  // The trace and its marker at a pixel, or nothing.
  let lastPointer = null;
  function showTrace(at, columnOnly = false) {
    const context = context2d(overlay);
    context.clearRect(0, 0, size.width, size.height);
    if (!at || texts.length === 0) {
      readout.textContent = message;
      return null;
    }
    const reading = view.trace(at.x, at.y, columnOnly);
    readout.textContent = message || reading.text;
    if (reading.marker) {
      const { markerX: x, markerY: y } = reading;
      context.fillStyle = '#000';
      context.fillRect(x - 4, y - 4, 9, 9);
      context.fillStyle = '#fff';
      context.fillRect(x - 3, y - 3, 7, 7);
      context.fillStyle = kCurveColors[Math.min(reading.curve, kCurveColors.length - 1)];
      context.fillRect(x - 2, y - 2, 5, 5);
    }
    return reading;
  }

  function pixelOf(event) {
    const box = canvas.getBoundingClientRect();
    return { x: Math.floor(event.clientX - box.left), y: Math.floor(event.clientY - box.top) };
  }

  function zoom(x, scale, out) {
    if (view.zoomAround(x, scale, out)) {
      redraw();
    }
  }
  function middleX() {
    const range = view.range();
    return range.minX / 2 + range.maxX / 2;
  }
  function xAt(column) {
    const range = view.range();
    return range.minX + ((range.maxX - range.minX) * column) / size.width;
  }
  // The range moved by shares of its width and height.
  function move(shareX, shareY) {
    const range = view.range();
    const dx = (range.maxX - range.minX) * shareX;
    const dy = (range.maxY - range.minY) * shareY;
    if (view.setShown(range.minX + dx, range.maxX + dx, range.minY + dy, range.maxY + dy)) {
      redraw();
    }
  }

  function addTangent(at) {
    const result = view.addTangent(at.x, at.y);
    message = result.ok ? '' : result.message;
    readout.textContent = message;
    redraw();
  }

  // Pointers down, by id: where each went down and is now. One drags the range, two pinch.
  const pointers = new Map();
  let drag = null;
  let longPress = 0;
  function stopLongPress() {
    clearTimeout(longPress);
    longPress = 0;
  }

  area.addEventListener('pointerdown', (event) => {
    if (texts.length === 0 || (event.pointerType === 'mouse' && event.button !== 0)) {
      return;
    }
    area.setPointerCapture(event.pointerId);
    canvas.focus({ preventScroll: true });
    const at = pixelOf(event);
    pointers.set(event.pointerId, at);
    message = '';
    stopLongPress();
    if (pointers.size === 1) {
      drag = {
        from: at,
        range: view.range(),
        moved: false,
        ctrl: event.ctrlKey,
        touch: event.pointerType !== 'mouse',
      };
      longPress = setTimeout(() => {
        longPress = 0;
        if (drag && !drag.moved) {
          drag.held = true;
          addTangent(drag.from);
        }
      }, kLongPress);
    } else {
      drag = null;
    }
  });

  area.addEventListener('pointermove', (event) => {
    const at = pixelOf(event);
    if (!pointers.has(event.pointerId)) {
      keyTrace = null;
      lastPointer = at;
      showTrace(at);
      return;
    }
    const before = pointers.get(event.pointerId);
    pointers.set(event.pointerId, at);
    if (pointers.size === 2) {
      const [a, b] = [...pointers.values()];
      const [c, d] = [...pointers.entries()].map(([id, point]) =>
        id === event.pointerId ? before : point,
      );
      const now = Math.hypot(a.x - b.x, a.y - b.y);
      const then = Math.hypot(c.x - d.x, c.y - d.y);
      if (now > 0 && then > 0 && now !== then) {
        zoom(xAt((a.x + b.x) / 2), Math.max(now, then) / Math.min(now, then), now < then);
      }
      return;
    }
    if (!drag) {
      return;
    }
    if (!drag.moved && Math.hypot(at.x - drag.from.x, at.y - drag.from.y) > kSlop) {
      drag.moved = true;
      stopLongPress();
    }
    if (drag.moved) {
      const { range } = drag;
      const dx = ((range.maxX - range.minX) * (at.x - drag.from.x)) / size.width;
      const dy = ((range.maxY - range.minY) * (at.y - drag.from.y)) / size.height;
      if (view.setShown(range.minX - dx, range.maxX - dx, range.minY + dy, range.maxY + dy)) {
        redraw();
      }
    }
    lastPointer = event.pointerType === 'mouse' ? at : lastPointer;
    if (event.pointerType !== 'mouse') {
      lastPointer = at;
      showTrace(at);
    }
  });

  function pointerUp(event) {
    if (!pointers.has(event.pointerId)) {
      return;
    }
    pointers.delete(event.pointerId);
    stopLongPress();
    if (drag && !drag.moved && !drag.held && event.type === 'pointerup') {
      // A click: a tangent with Ctrl, as in the window; else the coordinates of a mark there.
      if (drag.ctrl) {
        addTangent(drag.from);
      } else {
        const coordinates = view.markAt(drag.from.x, drag.from.y);
        message = coordinates === null ? '' : coordinates;
        showTrace(drag.from);
      }
    }
    if (pointers.size === 0) {
      drag = null;
    }
  }
  // A finger held still lays a tangent, not the browser's menu.
  area.addEventListener('contextmenu', (event) => {
    if (drag && drag.touch) {
      event.preventDefault();
    }
  });
  area.addEventListener('pointerup', pointerUp);
  area.addEventListener('pointercancel', pointerUp);
  area.addEventListener('pointerleave', (event) => {
    if (event.pointerType === 'mouse' && !pointers.has(event.pointerId)) {
      lastPointer = null;
      message = '';
      showTrace(null);
    }
  });
  area.addEventListener(
    'wheel',
    (event) => {
      if (texts.length === 0) {
        return;
      }
      event.preventDefault();
      const lines = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? 800 : 1;
      const delta = event.deltaY * lines;
      if (delta !== 0) {
        zoom(xAt(pixelOf(event).x), Math.pow(kZoomStep, Math.abs(delta) / kWheelNotch), delta > 0);
      }
    },
    { passive: false },
  );

  canvas.addEventListener('keydown', (event) => {
    if (texts.length === 0 || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const step = event.shiftKey ? kFarTraceStep : 1;
    const traceBy = (columns) => {
      keyTrace.x = Math.min(Math.max(keyTrace.x + columns, 0), size.width - 1);
      lastPointer = keyTrace;
      const reading = showTrace(keyTrace, true);
      if (reading && reading.marker) {
        keyTrace.y = reading.markerY;
      }
    };
    const actions = {
      '+': () => zoom(middleX(), kZoomStep, false),
      '=': () => zoom(middleX(), kZoomStep, false),
      '-': () => zoom(middleX(), kZoomStep, true),
      ArrowLeft: () => (keyTrace ? traceBy(-step) : move(-0.1, 0)),
      ArrowRight: () => (keyTrace ? traceBy(step) : move(0.1, 0)),
      ArrowUp: () => move(0, 0.1),
      ArrowDown: () => move(0, -0.1),
      Home: () => {
        view.home();
        redraw();
      },
      t: () => {
        keyTrace = keyTrace ? null : { x: Math.floor(size.width / 2), y: Math.floor(size.height / 2) };
        lastPointer = keyTrace;
        message = '';
        if (keyTrace) {
          traceBy(0);
        } else {
          showTrace(null);
        }
      },
      Enter: () => keyTrace && addTangent(keyTrace),
    };
    const action = actions[event.key.length === 1 ? event.key.toLowerCase() : event.key];
    if (action) {
      event.preventDefault();
      action();
    }
  });

  marksBox.addEventListener('change', () => {
    view.setMarks(marksBox.checked);
    try {
      localStorage.setItem(kMarksKey, JSON.stringify(marksBox.checked));
    } catch (error) {
      // Nothing kept.
    }
    redraw();
  });
  zoomIn.addEventListener('click', () => zoom(middleX(), kZoomStep, false));
  zoomOut.addEventListener('click', () => zoom(middleX(), kZoomStep, true));
  reset.addEventListener('click', () => {
    view.home();
    redraw();
  });

  new ResizeObserver(() => {
    if (fit()) {
      redraw();
    }
  }).observe(area);

  function setShown(shown) {
    note.hidden = shown;
    for (const part of [tools, readout, area, legend, keys]) {
      part.hidden = !shown;
    }
  }

  function clear() {
    texts = [];
    view.setExpressions([]);
    note.textContent = 'Nothing to draw yet: type an expression and press Draw.';
    legend.replaceChildren();
    readout.textContent = '';
    setShown(false);
  }

  function show(list) {
    texts = list.slice();
    message = '';
    keyTrace = null;
    lastPointer = null;
    view.setExpressions(texts);
    setShown(true);
    fit();
    readout.textContent = '';
    redraw();
  }

  clear();
  return {
    show,
    clear,
    // For the tests and the measurements: paint at once, and how long the last paint took
    // (the engine's layout and the canvas's drawing) in milliseconds; the range shown.
    drawNow,
    lastDrawMs: () => lastDrawMs,
    zoom: (x, scale, out) => zoom(x, scale, out),
    range: () => view.range(),
  };
}
