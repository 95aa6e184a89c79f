// SPDX-License-Identifier: MIT
// Builds the app in PROJECT (its node_modules holding the packed pelluna)
// into PROJECT/dist with one bundler, configured as the npm README says.
// Run from the folder where the bundlers are installed:
// node build.mjs vite|webpack|esbuild|rollup|vite-dev PROJECT
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [bundler, project] = process.argv.slice(2);
const dist = path.join(project, 'dist');
fs.rmSync(dist, {recursive: true, force: true});
// The page beside the bundle, with its script tag as the bundle wants it.
const html = (tag) => fs.writeFileSync(path.join(dist, 'index.html'),
  fs.readFileSync(path.join(project, 'index.html'), 'utf8').replace(/<script [^>]*><\/script>/, tag));

// The npm README's rollup.config.js, taken from the packed README itself.
function readmeRollupConfig() {
  const readme = fs.readFileSync(path.join(project, 'node_modules/pelluna/README.md'), 'utf8');
  const block = /`rollup\.config\.js`[^`]*```js\n([\s\S]*?)```/.exec(readme);
  if (!block) throw new Error('the README has no rollup.config.js');
  return block[1];
}

const BUILDS = {
  // Vite copies the builds as they are; nothing to add.
  async vite() {
    const {build} = await import('vite');
    await build({root: project, logLevel: 'warn', configFile: false, build: {outDir: dist}});
  },
  // Webpack 5 takes new URL(..., import.meta.url) as an asset of its own.
  async webpack() {
    const {default: webpack} = await import('webpack');
    const stats = await new Promise((resolve, reject) => webpack({
      mode: 'production', context: project, entry: './main.js',
      output: {path: dist, filename: 'main.js'},
    }, (err, s) => (err ? reject(err) : resolve(s))));
    if (stats.hasErrors()) throw new Error(stats.toString('errors-only'));
    html('<script src="./main.js"></script>');  // its publicPath 'auto' reads document.currentScript
  },
  // esbuild copies no such file either: pelluna/inline needs none.
  async esbuild() {
    const esbuild = await import('esbuild');
    await esbuild.build({entryPoints: [path.join(project, 'inline.js')], bundle: true, format: 'esm',
                         outfile: path.join(dist, 'main.js'), logLevel: 'warning'});
    html('<script type="module" src="./main.js"></script>');
  },
  // Rollup's own command line on the README's config, in the project.
  async rollup() {
    fs.writeFileSync(path.join(project, 'rollup.config.mjs'), readmeRollupConfig());
    execFileSync(process.execPath, [path.resolve('node_modules/rollup/dist/bin/rollup'), '-c', 'rollup.config.mjs',
                                    '--silent'], {cwd: project, stdio: 'inherit'});
    html('<script type="module" src="./main.js"></script>');
  },
  // Vite's dev server with the README's line: it prints its address and serves until killed.
  async 'vite-dev'() {
    const {createServer} = await import('vite');
    const server = await createServer({root: project, configFile: false, logLevel: 'warn',
                                       optimizeDeps: {exclude: ['pelluna']},
                                       server: {host: '127.0.0.1'}});  // the first free port from 5173
    await server.listen();
    console.log(server.resolvedUrls.local[0]);
  },
};

fs.mkdirSync(dist, {recursive: true});
await BUILDS[bundler]();
