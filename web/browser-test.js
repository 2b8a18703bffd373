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

async function openOn(page, url, files) {
  const times = await fillPrivateFolder(page, url, files);
  await page.goto(url + 'index.html?folder=private');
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
  { name: 'star-map', keys: 'Enter Enter Alt-M Down', shot: 'star-map.png', graphics: true },
];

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
      const times = await openOn(page, url, original);
      const native = nativeRun(c.keys, times);
      await typeScript(page, c.keys);
      const nativeScreen = c.graphics ? await nativeInTerminal(c.keys, times) : native.screen;
      if (process.env.EDQSR_WEB_DEBUG) console.log((await webScreen(page)).join('\n'));
      compareScreens(c.name, await webScreen(page), nativeScreen, failures);
      compareFiles(c.name, await privateFolder(page), native.files, failures);
      if (c.shot) await page.screenshot({ path: path.join(out, c.shot) });
      console.log(`${c.name}: checked`);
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

    // Quit from the main menu: the program ends and gives the terminal back.
    {
      await openOn(page, url, original);
      await typeScript(page, 'Enter Esc');
      await press(page, '"Y"');
      await page.waitForFunction(() => window.edqsrEnded, { timeout: 10000 });
      console.log('quit: checked');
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
