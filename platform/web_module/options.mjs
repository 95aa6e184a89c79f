// The options' names and checks, and the one form every failure takes: an
// Error whose message names the cause.

export const MODES = {off: 0, rain: 1, mover: 2, storm: 3};
export const NEXT_MODE = {rain: 'storm', storm: 'mover', mover: 'off', off: 'rain'};
const KERNELS = ['normal', 'wide'];
const ENGINES = ['auto', 'gpu', 'cpu'];

export const fail = (message) => new Error(`pelluna: ${message}`);

export function checkMode(mode) {
  if (!Object.prototype.hasOwnProperty.call(MODES, mode)) {
    throw fail(`mode ${JSON.stringify(mode)} is none of ${Object.keys(MODES).join(', ')}`);
  }
  return mode;
}

export function checkKernel(kernel) {
  if (!KERNELS.includes(kernel)) {
    throw fail(`kernel ${JSON.stringify(kernel)} is none of ${KERNELS.join(', ')}`);
  }
  return kernel;
}

// The pointer trail's options: [name, default, least, most]; a number
// outside int32 cannot reach the engine.
const INT32_MIN = -2147483648, INT32_MAX = 2147483647;
export const TRAIL_OPTIONS = [
  ['trailSpacing', 8, 1, INT32_MAX],
  ['trailStrength', 200, INT32_MIN, INT32_MAX],
];

const shown = (v) => (typeof v === 'string' ? JSON.stringify(v) : String(v));

export function checkFlag(name, value) {
  if (typeof value !== 'boolean') throw new TypeError(`pelluna: ${name} takes true or false, not ${shown(value)}`);
  return value;
}

export function checkInt(name, value, least, most) {
  if (!Number.isInteger(value)) throw new TypeError(`pelluna: ${name} takes a whole number, not ${shown(value)}`);
  if (value < least || value > most) throw new RangeError(`pelluna: ${name} ${value} is outside ${least} to ${most}`);
  return value;
}

// The trail's options from attach's options object, defaults filled in.
export function trailOptions(options) {
  const out = {trail: options.trail === undefined ? false : checkFlag('trail', options.trail)};
  for (const [name, def, least, most] of TRAIL_OPTIONS) {
    out[name] = options[name] === undefined ? def : checkInt(name, options[name], least, most);
  }
  return out;
}

export function checkEngine(engine) {
  if (!ENGINES.includes(engine)) {
    throw fail(`engine ${JSON.stringify(engine)} is none of ${ENGINES.join(', ')}`);
  }
  return engine;
}
