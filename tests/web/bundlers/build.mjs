// Builds the app in PROJECT (its node_modules holding the packed pelluna)
// into PROJECT/dist with one bundler, configured as the npm README says.
// Run from the folder where the bundlers are installed:
// node build.mjs vite|webpack|esbuild|rollup PROJECT
import fs from 'node:fs';
import path from 'node:path';

const [bundler, project] = process.argv.slice(2);
const dist = path.join(project, 'dist');
fs.rmSync(dist, {recursive: true, force: true});
// The page beside the bundle, with its script tag as the bundle wants it.
const html = (tag) => fs.writeFileSync(path.join(dist, 'index.html'),
  fs.readFileSync(path.join(project, 'index.html'), 'utf8').replace(/<script [^>]*><\/script>/, tag));

// Rollup does not copy new URL(..., import.meta.url) files: this plugin puts
// the two builds beside the bundle, where the module looks for them.
const pellunaWasm = () => ({
  name: 'pelluna-wasm',
  generateBundle() {
    for (const file of ['pelluna.wasm', 'pelluna-scalar.wasm']) {
      this.emitFile({type: 'asset', fileName: file,
                     source: fs.readFileSync(path.join(project, 'node_modules/pelluna', file))});
    }
  },
});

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
  async rollup() {
    const {rollup} = await import('rollup');
    const {nodeResolve} = await import('@rollup/plugin-node-resolve');
    const bundle = await rollup({input: path.join(project, 'main.js'), plugins: [nodeResolve(), pellunaWasm()]});
    await bundle.write({dir: dist, format: 'es'});
    html('<script type="module" src="./main.js"></script>');
  },
};

fs.mkdirSync(dist, {recursive: true});
await BUILDS[bundler]();
