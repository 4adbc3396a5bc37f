// SPDX-License-Identifier: GPL-2.0-or-later
// The page's static server (make web-serve, and the browser tests'): files of its folder by their
// paths, and nothing outside it however the path is written.
//
// usage: node server-test.cjs
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require('./harness.cjs');

// A folder to serve, a file beside it and a sibling folder whose name starts with the served
// one's (build/web beside build/web-deps).
function makeTree() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vorngame-serve-'));
  const files = { 'web/index.html': '<!doctype html>page', 'web/sub/a.txt': 'inside',
                  'web-deps/sdl2/.options': 'outside', 'secret.txt': 'outside' };
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    fs.writeFileSync(path.join(root, name), text);
  }
  return root;
}

// The path goes out exactly as written (as curl --path-as-is sends it).
function get(url, rawPath) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    http.get({ hostname, port, path: rawPath }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body, type: res.headers['content-type'] }));
    }).on('error', reject);
  });
}

const Cases = [
  // path, status, body
  ['/', 200, '<!doctype html>page'],
  ['/index.html', 200, '<!doctype html>page'],
  ['/sub/a.txt', 200, 'inside'],
  ['/sub/%61.txt', 200, 'inside'],
  ['/sub/./a.txt', 200, 'inside'],
  ['/sub/a.txt?v=2', 200, 'inside'],
  ['/missing.txt', 404],
  ['/sub', 404],
  ['/../secret.txt', 404],
  ['/sub/../../secret.txt', 404],
  ['/../web-deps/sdl2/.options', 404],
  ['/..%2fweb-deps%2fsdl2%2f.options', 404],
  ['/%2e%2e/secret.txt', 404],
  ['/%2E%2E%2Fsecret.txt', 404],
  ['/sub/..%5c..%5csecret.txt', 404],
  ['/%2fetc%2fpasswd', 404],
  ['//etc/passwd', 404],
  ['/index.html%00.txt', 404],
  ['/%E0%A4%A', 404],
];

async function main() {
  const root = makeTree();
  const { server, url } = await serve(path.join(root, 'web'));
  let failures = 0;
  try {
    for (const [rawPath, status, body] of Cases) {
      const got = await get(url, rawPath);
      try {
        assert.equal(got.status, status);
        if (body !== undefined) assert.equal(got.body, body);
        if (status === 404) assert.ok(!/outside/.test(got.body), 'a file outside the folder was sent');
        console.log(`ok    ${rawPath} → ${got.status}`);
      } catch (e) {
        ++failures;
        console.log(`FAIL  ${rawPath}: ${e.message}`);
      }
    }
    const html = await get(url, '/');
    assert.equal(html.type, 'text/html');
  } finally {
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  if (failures) {
    console.log(`${failures} server check(s) failed`);
    process.exitCode = 1;
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
