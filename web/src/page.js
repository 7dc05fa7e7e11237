// The page: one input with its history, "Differentiate" and "Draw", and the window's six
// pages as tabs. Everything it shows comes from the engine (engine.js) as the window shows
// it; the page only lays it out.
'use strict';

const dervalaPage = (() => {
  const kHistoryKey = 'dervala.history';
  const kTabKey = 'dervala.tab';
  const kLevelKey = 'dervala.explanationLevel';
  const kHistoryLimit = 100;
  const kDefaultHistory = ['sin(10*x)', 'sign(cos(x))', 'log(x)', 'x^sin(x)', 'sin(x)/x'];
  const kDrawPage = 4;
  const kCalculationPage = 2;
  // Warm-up batches of the engine as the page starts, and while it waits for its first
  // input (engine.js).
  const kWarmUpNow = 4;
  const kWarmUpRounds = 12;

  const byId = (id) => document.getElementById(id);
  // The engine's lines end in "\r\n"; the page shows "\n".
  const shown = (text) => (text || '').replace(/\r\n/g, '\n');

  // Local storage may be turned off or full: the page then keeps nothing, and says nothing.
  function load(key, fallback) {
    try {
      const text = localStorage.getItem(key);
      return text === null ? fallback : JSON.parse(text);
    } catch (error) {
      return fallback;
    }
  }
  function store(key, value) {
    try {
      localStorage.setItem(key, JSON.stringify(value));
    } catch (error) {
      // Nothing kept.
    }
  }

  // The history, most recent first; an entry that differs only in case goes.
  function historyList() {
    const list = load(kHistoryKey, null);
    if (!Array.isArray(list) || list.length === 0) {
      return kDefaultHistory.slice().reverse();
    }
    return list.filter((entry) => typeof entry === 'string').slice(0, kHistoryLimit);
  }
  function addToHistory(text) {
    const folded = text.toLowerCase();
    const list = historyList().filter((entry) => entry.toLowerCase() !== folded);
    list.unshift(text);
    store(kHistoryKey, list.slice(0, kHistoryLimit));
    showHistory();
  }
  function showHistory() {
    const datalist = byId('history');
    datalist.replaceChildren(
      ...historyList().map((entry) => {
        const option = document.createElement('option');
        option.value = entry;
        return option;
      }),
    );
  }

  function tabs() {
    return Array.from(document.querySelectorAll('[role="tab"]'));
  }
  function selectedTab() {
    return tabs().findIndex((tab) => tab.getAttribute('aria-selected') === 'true');
  }
  function selectTab(index, focus = false) {
    tabs().forEach((tab, k) => {
      const selected = k === index;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
      byId(tab.getAttribute('aria-controls')).hidden = !selected;
      if (selected && focus) {
        tab.focus();
      }
    });
    store(kTabKey, index);
  }
  // The tabs are one stop for Tab; the arrow keys, Home and End move between them.
  function onTabKey(event) {
    const count = tabs().length;
    const current = selectedTab();
    const next = {
      ArrowRight: (current + 1) % count,
      ArrowLeft: (current + count - 1) % count,
      Home: 0,
      End: count - 1,
    }[event.key];
    if (next !== undefined) {
      event.preventDefault();
      selectTab(next, true);
    }
  }

  function setMath(id, mathml) {
    // The engine's MathML holds its own elements and the letters, digits and signs of an
    // expression, nothing that a page could run.
    byId(id).innerHTML = mathml || '';
  }

  function tidyLine(id, tidy) {
    const line = byId(id);
    line.replaceChildren();
    if (!tidy) {
      return;
    }
    line.append('Tidy form: ');
    if (!tidy.shown) {
      line.append(`none (${tidy.withheld})`);
      return;
    }
    const math = document.createElement('span');
    math.className = 'math';
    math.innerHTML = tidy.mathml || '';
    line.append(math, ' ');
    const text = document.createElement('code');
    text.className = 'tidy-text';
    text.textContent = tidy.withNotes;
    line.append(text);
    if (tidy.steps.length > 0) {
      line.append(` (${tidy.steps.join(', ')})`);
    }
  }

  let latexOf = { derivative: '', calculation: '' };

  function showCalculation(result) {
    setMath('calculation-math', result.calculationMathMl);
    byId('calculation').textContent = result.calculation;
    byId('calculation-listing').textContent = shown(result.calculationListing);
    byId('calculation-explanation').textContent = shown(result.calculationExplanation);
    byId('calculation-latex').textContent = result.calculationLatex || '';
    latexOf.calculation = result.calculationLatex || '';
    byId('copy-calculation').disabled = !result.calculationLatex;
    byId('copy-calculation-status').textContent = '';
    tidyLine('calculation-tidy', result.calculationTidy);
  }

  function showDerivative(result) {
    setMath('derivative-math', result.derivativeMathMl);
    byId('derivative').textContent = result.derivative;
    byId('derivative-listing').textContent = shown(result.derivativeListing);
    byId('explanation').textContent = shown(result.explanation);
    byId('derivative-latex').textContent = result.derivativeLatex || '';
    latexOf.derivative = result.derivativeLatex || '';
    byId('copy-derivative').disabled = !result.derivativeLatex;
    byId('copy-derivative-status').textContent = '';
    tidyLine('derivative-tidy', result.derivativeTidy);
  }

  function showNotes(notes) {
    byId('notes').replaceChildren(
      ...notes.map((note) => {
        const item = document.createElement('li');
        item.textContent = note.line;
        return item;
      }),
    );
  }

  // A text that is no expression: its message, the character at fault marked below the
  // input and selected in it, the caret there.
  function showFault(text, fault) {
    const message = byId('fault');
    const mark = byId('fault-mark');
    message.hidden = !fault;
    mark.hidden = !fault;
    if (!fault) {
      message.textContent = '';
      mark.replaceChildren();
      return;
    }
    message.textContent = fault.message;
    const characters = Array.from(text);
    const at = fault.position - 1;
    const marked = document.createElement('mark');
    marked.textContent = at < characters.length ? characters[at] : ' ';
    mark.replaceChildren(
      characters.slice(0, at).join(''),
      marked,
      characters.slice(at + 1).join(''),
    );
    const input = byId('input');
    input.focus();
    // Every character before the fault is one of the language's, one UTF-16 unit each.
    const start = Math.min(at, input.value.length);
    const end = start + (at < characters.length ? characters[at].length : 0);
    input.setSelectionRange(start, end);
  }

  function explanationLevel() {
    return byId('explain-level').value;
  }

  function start(engine, plot) {
    const input = byId('input');
    showHistory();
    input.value = historyList()[0] || '';
    byId('help').textContent = shown(engine.helpText());
    const level = load(kLevelKey, 'main');
    byId('explain-level').value = level === 'all' ? 'all' : 'main';
    const tab = load(kTabKey, 0);
    selectTab(Number.isInteger(tab) && tab >= 0 && tab < tabs().length ? tab : 0);

    // Returns true for a text that is no expression, which then shows only its message.
    function rejected(result) {
      showFault(input.value, result.syntaxError);
      showNotes(result.notes);
      if (!result.syntaxError) {
        return false;
      }
      showCalculation(result);
      showDerivative(result);
      plot.clear();
      const page = selectedTab();
      if (page !== 0 && page !== kCalculationPage) {
        selectTab(kCalculationPage);
      }
      return true;
    }

    function onDifferentiate() {
      const text = input.value;
      addToHistory(text);
      const result = engine.differentiate(text, { explain: explanationLevel() });
      if (rejected(result)) {
        return;
      }
      showCalculation(result);
      showDerivative(result);
      plot.show(result.failed ? [text] : [text, result.derivative]);
    }

    function onDraw() {
      const text = input.value;
      addToHistory(text);
      const result = engine.calculate(text, { explain: explanationLevel() });
      if (rejected(result)) {
        return;
      }
      showCalculation(result);
      plot.show([text]);
      selectTab(kDrawPage);
    }

    async function copyLatex(which) {
      const status = byId(`copy-${which}-status`);
      const latex = latexOf[which];
      try {
        await navigator.clipboard.writeText(latex);
        status.textContent = 'LaTeX copied';
      } catch (error) {
        // Without the clipboard (a page from a file, a browser that asks first), the
        // LaTeX stands selected, for the keyboard's copy.
        const details = byId(`${which}-latex`).closest('details');
        details.open = true;
        const range = document.createRange();
        range.selectNodeContents(byId(`${which}-latex`));
        const selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        status.textContent = 'The LaTeX is selected: press Ctrl+C to copy it';
      }
    }

    byId('entry').addEventListener('submit', (event) => {
      event.preventDefault();
      onDifferentiate();
    });
    byId('draw').addEventListener('click', onDraw);
    byId('copy-derivative').addEventListener('click', () => copyLatex('derivative'));
    byId('copy-calculation').addEventListener('click', () => copyLatex('calculation'));
    byId('explain-level').addEventListener('change', () => store(kLevelKey, explanationLevel()));
    byId('tabs').addEventListener('keydown', onTabKey);
    // The buttons' underlined letters, with Alt, as in the window.
    document.addEventListener('keydown', (event) => {
      if (!event.altKey || event.ctrlKey || event.metaKey) {
        return;
      }
      const button = { KeyD: 'differentiate', KeyR: 'draw' }[event.code];
      if (button) {
        event.preventDefault();
        byId(button).click();
      }
    });
    tabs().forEach((tab, k) => tab.addEventListener('click', () => selectTab(k)));
    byId('copy-derivative').disabled = true;
    byId('copy-calculation').disabled = true;
  }

  function unavailable(reason) {
    byId('starting').hidden = true;
    byId('unavailable').hidden = false;
    for (const id of ['input', 'differentiate', 'draw']) {
      byId(id).disabled = true;
    }
    document.documentElement.dataset.ready = 'unavailable';
    if (reason) {
      console.error(reason);
    }
  }

  async function boot() {
    if (!dervalaHasWebAssembly()) {
      unavailable();
      return;
    }
    let engine;
    try {
      engine = await startDervala();
    } catch (error) {
      unavailable(error);
      return;
    }
    const plot = dervalaPlot(byId('plot'), engine);
    start(engine, plot);
    byId('starting').hidden = true;
    window.dervalaEngine = engine;
    window.dervalaPagePlot = plot;
    engine.warmUp(kWarmUpNow, kWarmUpRounds);
    window.dervalaReadyAt = performance.now();
    document.documentElement.dataset.ready = 'true';
  }

  return { boot };
})();

if (typeof document === 'object') {
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', dervalaPage.boot);
  } else {
    dervalaPage.boot();
  }
}
