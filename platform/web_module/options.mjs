// The options' names and checks, and the one form every failure takes: an
// Error whose message names the cause.

export const MODES = {off: 0, rain: 1, mover: 2, storm: 3};
export const NEXT_MODE = {rain: 'storm', storm: 'mover', mover: 'off', off: 'rain'};
const KERNELS = ['normal', 'wide'];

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

// scaleToArea: a boolean, false when not given.
export function checkScaleToArea(scaleToArea) {
  if (scaleToArea !== undefined && typeof scaleToArea !== 'boolean') {
    throw fail(`scaleToArea ${JSON.stringify(scaleToArea)} is not true or false`);
  }
  return scaleToArea === true;
}
