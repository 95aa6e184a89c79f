// SPDX-License-Identifier: MIT
// Writes the module's options.mjs: the template with each @NAME@ replaced
// by what the shell's table says (the lines NAME=TEXT that the table's
// program prints), to every folder that holds the module.
// node make-options.js TABLE.js options.mjs.in OUT.mjs...
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');

const [table, template, ...outs] = process.argv.slice(2);
const die = (message) => {
  console.error(`make-options.js: ${message}`);
  process.exit(1);
};
const lines = execFileSync(process.execPath, [table], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit']}).split('\n').filter((l) => l);
let text = fs.readFileSync(template, 'utf8');
for (const line of lines) {
  const m = /^([A-Z_]+)=(.*)$/.exec(line);
  if (!m) die(`${table} printed ${JSON.stringify(line)}`);
  const key = `@${m[1]}@`;
  if (!text.includes(key)) die(`${template} has no ${key}`);
  text = text.split(key).join(m[2]);
}
const left = /@[A-Z_]+@/.exec(text);
if (left) die(`${table} gave no ${left[0]} for ${template}`);
for (const out of outs) {
  fs.mkdirSync(path.dirname(out), {recursive: true});
  fs.writeFileSync(out, text);
}
