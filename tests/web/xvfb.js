// SPDX-License-Identifier: MIT
// A private X display for browsers that want one: Debian's Xvfb on a free
// display number it picks itself (-displayfd), so tests run side by side.
'use strict';
const {spawn, spawnSync} = require('child_process');

// Exit code ctest reads as "skipped" (SKIP_RETURN_CODE in CMakeLists.txt).
const SKIP = 77;

// Ends the process as skipped, with why, when program is not on the PATH or
// at its absolute path.
function requireProgram(program, why) {
  const found = program.startsWith('/') ? require('fs').existsSync(program)
                                         : spawnSync('sh', ['-c', `command -v ${program}`]).status === 0;
  if (found) return;
  console.log(`SKIP: ${program} not found (${why})`);
  process.exit(SKIP);
}

// Resolves to {display: ':N', close()} once the server accepts clients.
async function startXvfb() {
  requireProgram('Xvfb', 'the xvfb package');
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                      {stdio: ['ignore', 'ignore', 'pipe', 'pipe']});
  let stderr = '';
  child.stdio[2].on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  // No display outlives a test that ends early (process.exit, an error).
  const orphan = () => child.kill('SIGKILL');
  process.on('exit', orphan);
  exited.then(() => process.removeListener('exit', orphan));
  const number = await new Promise((resolve, reject) => {
    let out = '';
    child.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    exited.then((code) => reject(new Error(`Xvfb exited (${code}):\n${stderr}`)));
  });
  return {
    display: `:${number}`,
    async close() {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(timer);
    },
  };
}

module.exports = {startXvfb, requireProgram, SKIP};
