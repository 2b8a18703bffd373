// The editor in a real browser against the native build: each case puts a fresh demo game folder into the
// browser's private folder, opens the page on it, presses real keys, and compares the screen cell by cell
// with `edqsr --keys ... --screen` on the same keys in a fresh copy of the folder, and every file byte by
// byte. Usage: node browser-test.js SITE NATIVE_BUILD OUT
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [site, nativeBuild, out] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const edqsr = path.join(nativeBuild, 'edqsr');
const makeDemo = path.join(nativeBuild, 'make-demo-game');

// Script key names as puppeteer's keys: modifiers and the key itself.
const KEY_NAMES = {
  Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete', Space: ' ',
};
const MODIFIERS = { Ctrl: 'Control', Alt: 'Alt', Shift: 'Shift' };

function scriptWords(script) {
  return script.match(/"[^"]*"|\S+/g) || [];
}

async function press(page, word) {
  if (word.startsWith('"')) {
    await page.keyboard.type(word.slice(1, -1));
    return;
  }
  const parts = word.split('-');
  const mods = [];
  while (parts.length > 1 && MODIFIERS[parts[0]]) mods.push(MODIFIERS[parts.shift()]);
  let key = parts.join('-');
  key = KEY_NAMES[key] || key;
  if (key.length === 1 && mods.includes('Alt')) key = key.toLowerCase();
  for (const m of mods) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of mods.reverse()) await page.keyboard.up(m);
}

function demoFolder() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'edqsr-web-'));
  const r = spawnSync(makeDemo, [dir]);
  if (r.status !== 0) throw new Error('make-demo-game failed: ' + r.stderr);
  return dir;
}

// name -> bytes of every file, those in subfolders (the backups) as "folder/name".
function readFolder(dir, prefix = '', files = {}) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const where = path.join(dir, entry.name);
    if (entry.isDirectory()) readFolder(where, prefix + entry.name + '/', files);
    else files[prefix + entry.name] = fs.readFileSync(where);
  }
  return files;
}

// The native run on a fresh demo folder whose files have the last-write times of the browser's copies
// (`times`: name -> milliseconds), which the saved-game picker goes by.
function nativeRun(script, times) {
  const dir = demoFolder();
  for (const [name, ms] of Object.entries(times)) fs.utimesSync(path.join(dir, name), ms / 1000, ms / 1000);
  const r = spawnSync(edqsr, ['--keys', script, '--screen'],
                      { cwd: dir, encoding: 'utf8', env: { ...process.env, TZ: 'UTC' } });
  const screen = r.stdout.split('\n').slice(0, 25);
  const files = readFolder(dir);
  fs.rmSync(dir, { recursive: true });
  return { screen, files, status: r.status };
}

// The graphics screens (the star map) are not in --screen's text: those the native program shows in a
// terminal (tmux at 80 x 25), read back with capture-pane.
const TMUX_KEYS = { Esc: 'Escape', PgUp: 'PPage', PgDn: 'NPage' };

function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

async function nativeInTerminal(script, times) {
  const dir = demoFolder();
  for (const [name, ms] of Object.entries(times)) fs.utimesSync(path.join(dir, name), ms / 1000, ms / 1000);
  const socket = 'edqsr-web-' + process.pid;
  const tmux = (...a) => spawnSync('tmux', ['-L', socket, ...a], { encoding: 'utf8' });
  const capture = () => tmux('capture-pane', '-p').stdout;
  const settled = async () => {
    let last = capture();
    for (let i = 0; i < 50; ++i) {
      await sleep(100);
      const now = capture();
      if (now === last) return now;
      last = now;
    }
    return last;
  };
  try {
    tmux('-f', '/dev/null', 'new-session', '-d', '-x', '80', '-y', '25', '-c', dir, '-e', 'LANG=C.UTF-8', '-e', 'TZ=UTC',
         `${edqsr}; sleep 60`);
    await settled();
    for (const word of scriptWords(script)) {
      const parts = word.split('-');
      let key = parts.pop();
      key = TMUX_KEYS[key] || key;
      if (parts.includes('Alt')) key = 'M-' + key.toLowerCase();
      tmux('send-keys', key);
      await settled();
    }
    return (await settled()).split('\n').slice(0, 25);
  } finally {
    tmux('kill-server');
    fs.rmSync(dir, { recursive: true });
  }
}

async function startServer() {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', () => reject(new Error('the server ended: ' + text)));
  });
  return { server, url: `http://127.0.0.1:${port}/` };
}

// The private folder emptied and filled with `files` (name -> bytes), from a page of the site's origin.
// Returns the files' last-write times.
async function fillPrivateFolder(page, url, files) {
  await page.goto(url + 'index.html?folder=none');
  const entries = Object.entries(files).map(([n, b]) => [n, b.toString('base64')]);
  return page.evaluate(async (entries) => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, { recursive: true });
    for (const [name, base64] of entries) {
      const w = await (await root.getFileHandle(name, { create: true })).createWritable();
      await w.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await w.close();
    }
    const times = {};
    for await (const [name, h] of root.entries()) times[name] = (await h.getFile()).lastModified;
    return times;
  }, entries);
}

async function privateFolder(page) {
  const entries = await page.evaluate(async () => {
    const found = [];
    const walk = async (dir, prefix) => {
      for await (const [name, h] of dir.entries()) {
        if (h.kind === 'directory') {
          await walk(h, prefix + name + '/');
          continue;
        }
        const bytes = new Uint8Array(await (await h.getFile()).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode(...bytes.subarray(i, i + 8192));
        found.push([prefix + name, btoa(text)]);
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return found;
  });
  const files = {};
  for (const [name, base64] of entries.sort()) files[name] = Buffer.from(base64, 'base64');
  return files;
}

async function waitIdle(page) {
  await page.waitForFunction(() => window.edqsrIdle && window.edqsrIdle(), { polling: 20, timeout: 20000 });
}

async function webScreen(page) {
  return page.evaluate(() => {
    const b = window.edqsrTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < 25; ++y) lines.push(b.getLine(b.viewportY + y).translateToString(false));
    return lines;
  });
}

async function openOn(page, url, files, query = '') {
  const times = await fillPrivateFolder(page, url, files);
  await page.goto(url + 'index.html?folder=private' + query);
  await page.waitForFunction(() => window.edqsrTerminal, { timeout: 20000 });
  await waitIdle(page);
  return times;
}

async function typeScript(page, script) {
  for (const word of scriptWords(script)) {
    await press(page, word);
    await waitIdle(page);
  }
}

function compareScreens(name, web, native, failures) {
  for (let y = 0; y < 25; ++y) {
    const a = Array.from(web[y] || ''), b = Array.from(native[y] || '');
    for (let x = 0; x < 80; ++x) {
      if ((a[x] || ' ') !== (b[x] || ' ')) {
        failures.push(`${name}: row ${y + 1} column ${x + 1}: browser "${a[x]}", native "${b[x]}"\n` +
                      `  browser: ${web[y]}\n  native:  ${native[y]}`);
        return;
      }
    }
  }
}

// Backups are named by the time they were made: compared by their contents under one name.
function timeless(files) {
  return Object.fromEntries(Object.entries(files).map(([n, b]) => [n.replace(/\d{8}-\d{6}/, 'TIME'), b]));
}

function compareFiles(name, web, native, failures) {
  web = timeless(web);
  native = timeless(native);
  const names = new Set([...Object.keys(web), ...Object.keys(native)]);
  for (const n of names) {
    if (!web[n]) failures.push(`${name}: ${n} is missing in the browser's folder`);
    else if (!native[n]) failures.push(`${name}: ${n} is in the browser's folder only`);
    else if (!web[n].equals(native[n])) failures.push(`${name}: ${n} differs from the native run's`);
  }
}

const CASES = [
  { name: 'picker', keys: '' },
  { name: 'planet-edit', keys: 'Enter Enter Down F12 "," Ctrl-Y "123" Enter Alt-S', shot: 'planet-editor.png' },
  { name: 'ship-design', keys: 'Enter F1 Down Alt-2 Enter Right Enter' },
  { name: 'design-pick-list', keys: 'Enter F1 Enter Ctrl-Enter Down' },
  { name: 'research-pick-list', keys: 'Enter F2 Down Enter Down' },
  // Without the image add-on: the glyph map, as the native build draws it in a terminal without sixel.
  { name: 'star-map', keys: 'Enter Enter Alt-M Down', shot: 'star-map-glyphs.png', graphics: true, query: '&images=none' },
];

// What the image add-on shows over each cell of the screen: null where no picture is, else a digest of the
// cell's pixels and whether any of them is lit.
// Where the terminal's 80 x 25 cells lie on the page: the top left corner and a cell's size.
async function cellBox(page) {
  return page.evaluate(() => {
    const r = window.edqsrTerminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width / 80, h: r.height / 25 };
  });
}

async function pictureCells(page) {
  return page.evaluate(() => {
    const images = window.edqsrImages();
    if (!images) return null;
    const cells = [];
    for (let y = 0; y < 25; ++y) {
      for (let x = 0; x < 80; ++x) {
        const tile = images.extractTileAtBufferCell(x, y);
        if (!tile) {
          cells.push(null);
          continue;
        }
        const data = tile.getContext('2d').getImageData(0, 0, tile.width, tile.height).data;
        let sum = 0, lit = false;
        for (let i = 0; i < data.length; i += 4) {
          sum = (sum * 31 + data[i] * 7 + data[i + 1] * 3 + data[i + 2]) % 1000000007;
          if (data[i] | data[i + 1] | data[i + 2]) lit = true;
        }
        cells.push({ sum, lit });
      }
    }
    return cells;
  });
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const { server, url } = await startServer();
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'edqsr-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--window-size=1000,700'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: userData });
  const failures = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 700 });
    await page.emulateTimezone('UTC');
    page.on('pageerror', (e) => failures.push('page error: ' + e.message));
    if (process.env.EDQSR_WEB_DEBUG) page.on('console', (m) => console.log('page: ' + m.text()));
    const demo = demoFolder();
    const original = readFolder(demo);
    fs.rmSync(demo, { recursive: true });

    for (const c of CASES) {
      const times = await openOn(page, url, original, c.query);
      const native = nativeRun(c.keys, times);
      await typeScript(page, c.keys);
      const nativeScreen = c.graphics ? await nativeInTerminal(c.keys, times) : native.screen;
      if (process.env.EDQSR_WEB_DEBUG) console.log((await webScreen(page)).join('\n'));
      compareScreens(c.name, await webScreen(page), nativeScreen, failures);
      compareFiles(c.name, await privateFolder(page), native.files, failures);
      if (c.shot) await page.screenshot({ path: path.join(out, c.shot) });
      console.log(`${c.name}: checked`);
    }

    // With the image add-on the widget answers as a sixel terminal does, and the map is a picture: it covers
    // the map's cells with the planets lit, a pointer move sends only the cells around the pointer, and
    // leaving the map gives the text screen back whole.
    {
      const name = 'star-map-sixel';
      const times = await openOn(page, url, original);
      await typeScript(page, 'Enter Enter Alt-M');
      const before = await pictureCells(page);
      if (!before) {
        failures.push(`${name}: the page has no image add-on`);
      } else {
        const covered = before.filter((c) => c).length;
        const lit = before.filter((c) => c && c.lit).length;
        console.log(`${name}: the picture covers ${covered} cells, ${lit} of them lit`);
        if (covered < 80 * 20 || lit < 40) failures.push(`${name}: the map is no picture (${covered} cells, ${lit} lit)`);
        await page.screenshot({ path: path.join(out, 'star-map.png') });
        await typeScript(page, 'Down');
        const after = await pictureCells(page);
        const changed = after.filter((c, i) => (c && c.sum) !== (before[i] && before[i].sum)).length;
        console.log(`${name}: the pointer's move changed ${changed} cells of the picture`);
        if (changed === 0 || changed > 80) failures.push(`${name}: the pointer's move changed ${changed} cells`);
        await typeScript(page, 'Esc');
        const left = (await pictureCells(page)).filter((c) => c).length;
        if (left) failures.push(`${name}: ${left} cells still show the picture after the map`);
        compareScreens(name, await webScreen(page), nativeRun('Enter Enter Alt-M Down Esc', times).screen, failures);
      }
      console.log(`${name}: checked`);
    }

    // The program turns mouse reporting on: the wheel over the planet list moves it as Down does.
    {
      const name = 'wheel';
      const times = await openOn(page, url, original);
      await typeScript(page, 'Enter Enter');
      const box = await cellBox(page);
      // Column 70, row 10: inside the list on the right.
      await page.mouse.move(box.x + 69.5 * box.w, box.y + 9.5 * box.h);
      await page.mouse.wheel({ deltaY: 100 });  // one notch of a wheel
      await waitIdle(page);
      compareScreens(name, await webScreen(page), nativeRun('Enter Enter Down', times).screen, failures);
      console.log(`${name}: checked`);
    }

    // A left click on a planet's row highlights it, as moving there does.
    {
      const name = 'click';
      const times = await openOn(page, url, original);
      await typeScript(page, 'Enter Enter');
      const box = await cellBox(page);
      // Column 70, row 6: the list's fifth planet.
      await page.mouse.click(box.x + 69.5 * box.w, box.y + 5.5 * box.h);
      await waitIdle(page);
      compareScreens(name, await webScreen(page), nativeRun('Enter Enter Down Down Down Down', times).screen, failures);
      console.log(`${name}: checked`);
    }

    // Another program rewrites the saved game between the load and the save: the save writes nothing and
    // says so.
    {
      const name = 'concurrent-change';
      await openOn(page, url, original);
      await typeScript(page, 'Enter Enter F12');
      // Every saved game rewritten, so the one open is among them whichever the picker proposed.
      const rewritten = {};
      for (const [n, bytes] of Object.entries(original)) {
        if (!/\.gam$/i.test(n)) continue;
        rewritten[n] = Buffer.from(bytes);
        rewritten[n][10] ^= 0xff;
      }
      await page.evaluate(async (entries) => {
        const root = await navigator.storage.getDirectory();
        for (const [n, base64] of entries) {
          const w = await (await root.getFileHandle(n)).createWritable();
          await w.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
          await w.close();
        }
      }, Object.entries(rewritten).map(([n, b]) => [n, b.toString('base64')]));
      await typeScript(page, 'Alt-S');
      const screen = (await webScreen(page)).join('\n');
      if (!/another program/.test(screen)) failures.push(`${name}: no box about the other program's change:\n${screen}`);
      const now = await privateFolder(page);
      for (const [n, bytes] of Object.entries(rewritten))
        if (!now[n] || !now[n].equals(bytes)) failures.push(`${name}: the editor wrote into ${n}`);
      console.log(`${name}: checked`);
    }

    // Without a folder picker (Firefox, Safari): the files chosen, the editor on a copy, and after the save
    // every changed file offered for download, byte for byte the native run's.
    {
      const name = 'chosen-files';
      const keys = 'Enter Enter Down F12 Alt-S';
      const copy = await browser.newPage();
      await copy.emulateTimezone('UTC');
      await copy.evaluateOnNewDocument(() => { delete window.showDirectoryPicker; });
      await copy.goto(url + 'index.html');
      const dir = demoFolder();
      const times = {};
      for (const n of fs.readdirSync(dir)) times[n] = fs.statSync(path.join(dir, n)).mtimeMs;
      const input = await copy.waitForSelector('#pick-files', { visible: true });
      await input.uploadFile(...Object.keys(times).sort().map((n) => path.join(dir, n)));
      await copy.waitForFunction(() => window.edqsrTerminal, { timeout: 20000 });
      await waitIdle(copy);
      await typeScript(copy, keys);
      const native = nativeRun(keys, times);
      compareScreens(name, await webScreen(copy), native.screen, failures);
      const offered = Object.fromEntries((await copy.evaluate(() => window.edqsrOffered()))
        .map(([n, bytes]) => [n, Buffer.from(bytes)]));
      const changed = {};
      for (const [n, bytes] of Object.entries(native.files)) if (!original[n] || !original[n].equals(bytes)) changed[n] = bytes;
      if (Object.keys(changed).length === 0) failures.push(`${name}: the native run changed nothing`);
      compareFiles(name, offered, changed, failures);
      fs.rmSync(dir, { recursive: true });
      await copy.close();
      console.log(`${name}: checked`);
    }

    // Quit from the main menu: the program ends with the native build's status (0), the page says so, and
    // the terminal keeps the last frame in view. In a folder without saved games the program ends at once
    // with its message below the terminal (and the native status, 0 there too).
    for (const c of [{ name: 'quit', files: original, keys: 'Enter Esc "Y"', status: 0 },
                     { name: 'no-saved-game', files: {}, keys: '', status: 0, says: 'No files: nothing matches *.gam' }]) {
      const times = await fillPrivateFolder(page, url, c.files);
      await page.goto(url + 'index.html?folder=private');
      await page.waitForFunction(() => window.edqsrTerminal, { timeout: 20000 });
      if (c.keys) {
        await waitIdle(page);
        // The last key ends the program, which then waits for nothing.
        const words = scriptWords(c.keys);
        await typeScript(page, words.slice(0, -1).join(' '));
        await press(page, words[words.length - 1]);
      }
      await page.waitForFunction(() => window.edqsrStatus !== undefined, { timeout: 10000 });
      const { status, said, output } = await page.evaluate(() => ({
        status: window.edqsrStatus,
        said: document.getElementById('status').textContent,
        output: document.getElementById('output').textContent,
      }));
      if (status !== c.status) failures.push(`${c.name}: status ${status}, not ${c.status}`);
      if (!said.includes(`edqsr ended (status ${c.status})`)) failures.push(`${c.name}: the page says "${said}"`);
      if (c.says && !output.includes(c.says)) failures.push(`${c.name}: the program's message is not shown: "${output}"`);
      // The terminal keeps the last frame the program drew.
      if (c.keys) {
        const native = nativeRun(c.keys, times);
        if (native.status !== c.status) failures.push(`${c.name}: the native build ended with ${native.status}`);
        compareScreens(c.name, await webScreen(page), native.screen, failures);
      }
      console.log(`${c.name}: checked (status ${status})`);
    }

    // Nothing may reach the network once the page is loaded.
    {
      const refused = await page.evaluate(async () => {
        try {
          await fetch('index.html');
          return false;
        } catch (e) {
          return true;
        }
      });
      if (!refused) failures.push('content policy: a request after the load went through');
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userData, { recursive: true, force: true });
  }
  if (failures.length) {
    console.error('FAILED:\n' + failures.join('\n'));
    process.exit(1);
  }
  console.log('browser test: every case the same as the native build');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
