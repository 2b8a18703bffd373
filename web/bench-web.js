// Figures for the page in headless Chromium (not asserted anywhere): the transfer size, compressed; the time
// from the start of the load to the first frame on a demo folder; and from a key to its frame.
// Usage: node bench-web.js SITE NATIVE_BUILD
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const [site, nativeBuild] = process.argv.slice(2).map((p) => path.resolve(p));

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : NaN;
}

async function main() {
  let raw = 0, packed = 0;
  for (const name of fs.readdirSync(site)) {
    const bytes = fs.readFileSync(path.join(site, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`web transfer size: ${packed} B gzip -9 (${raw} B as built), the whole site`);

  const demo = fs.mkdtempSync(path.join(os.tmpdir(), 'edqsr-bench-web-'));
  spawnSync(path.join(nativeBuild, 'make-demo-game'), [demo]);
  const files = fs.readdirSync(demo).map((n) => [n, fs.readFileSync(path.join(demo, n)).toString('base64')]);
  fs.rmSync(demo, { recursive: true });

  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/port (\d+)/);
      if (m) resolve(Number(m[1]));
    });
  });
  const url = `http://127.0.0.1:${port}/index.html`;
  const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'edqsr-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args, userDataDir: userData });
  try {
    const page = await browser.newPage();
    await page.goto(url + '?folder=none');
    await page.evaluate(async (files) => {
      const root = await navigator.storage.getDirectory();
      for (const [name, base64] of files) {
        const w = await (await root.getFileHandle(name, { create: true })).createWritable();
        await w.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await w.close();
      }
    }, files);
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto(url + '?folder=private');
      await page.waitForFunction(() => window.edqsrIdle && window.edqsrIdle(), { polling: 10 });
      loads.push(await page.evaluate(() => window.edqsrTiming.firstFrame));
    }
    // Into the planet list, then Down and Up through it.
    for (const key of ['Enter', 'Enter']) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => window.edqsrIdle(), { polling: 10 });
    }
    await page.evaluate(() => { window.edqsrTiming.keyToFrame.length = 0; });
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
      await page.waitForFunction(() => window.edqsrIdle(), { polling: 5 });
    }
    const keys = await page.evaluate(() => window.edqsrTiming.keyToFrame);
    console.log(`web load to first frame: ${median(loads).toFixed(0)} ms (median of 5, the demo folder)`);
    console.log(`web key to frame: ${median(keys).toFixed(1)} ms median, ${Math.max(...keys).toFixed(1)} ms` +
                ` worst (planet list Down/Up, ${keys.length} keys)`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(userData, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
